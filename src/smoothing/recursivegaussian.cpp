// Recursive Gaussian: a vertical causal pass (source into result), a vertical anticausal pass added
// into the stored bytes, and a horizontal pass in place. Each byte of a row is one column signal;
// the three channels of an RGB row are three signals along it.
#include "recursivegaussian.h"
#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <utility>
#include "toolset/objectmodel.h"
#include "toolset/pixeltraits.h"
#include "toolset/simdroad.h"
#include "recursivegaussianavx2.h"
#include "recursivegaussianbands.h"

namespace Image {

namespace {

using namespace RecursiveGaussianLines;

// Smooths gray and RGB images with a second-order recursive Gaussian in floating point. The
// constructor derives the coefficients from sigma; Apply checks the image, settles on vector or
// scalar code, creates the target and starts RunPasses for its colour type. VerticalPasses writes
// causal results into the target from top to bottom, then climbs back adding the anticausal part,
// and reports each finished row to CHorizontalPass. The horizontal pass depends on that upward
// order, since it starts a band when its top row is reported. Both share one writer, and rows are
// released between uses.
CCoefficients<float> SingleCoefficients(const CRecursiveGaussian& g)
{
    return { g.A0f, g.A1f, g.A2f, g.A3f, g.B1f, g.B2f, g.CausalGainf, g.AnticausalGainf };
}

// Double precision serves the columns left over beside the vector blocks and the rows smoothed
// horizontally one at a time; the blocks, and the vertical passes without vectors, use the single
// set.
CCoefficients<double> DoubleCoefficients(const CRecursiveGaussian& g)
{
    return { g.A0, g.A1, g.A2, g.A3, g.B1, g.B2, g.CausalGain, g.AnticausalGain };
}

// Line-sized working storage from the framework allocator, freed on any exit; aligned to 32 bytes for
// the widest vectors.
template <class T> class CWorkBuffer {
public:
    // The extra Alignment bytes leave room to round the start up: a block at address 40 gives data
    // at 64. The unrounded pointer is kept because doFree needs it.
    explicit CWorkBuffer(size_t count) :
        block(LObj::doAlloc(count * sizeof(T) + Alignment)),
        data(reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(block) + Alignment - 1) & ~uintptr_t(Alignment - 1)))
    {
    }
    ~CWorkBuffer() { LObj::doFree(block); }
    // A copy would free the same block twice.
    CWorkBuffer(const CWorkBuffer&) = delete;
    CWorkBuffer& operator=(const CWorkBuffer&) = delete;
    T* Get() const { return data; }

private:
    static constexpr size_t Alignment = 32;
    // Must stay declared before data, whose initial value is computed from it.
    void* block;
    T* data;
};

template <class Reader> const uint8_t* SourceLine(Reader* reader, int y)
{
    return reinterpret_cast<const uint8_t*>(reader->GetLine(y));
}

template <class Writer> uint8_t* TargetLine(Writer* writer, int y)
{
    return reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
}

// Bands taken together per group on the SSE2 road: enough independent chains to keep the arithmetic
// units busy. The AVX2 road puts two bands in a vector and groups RecursiveGaussianAvx2::BandsPerGroup.
template <int Channels> struct CBandGrouping {
    static constexpr int Bands = Channels == 1 ? 4 : 1;
};

// The horizontal pass, run on each row as soon as the vertical passes have finished it (bottom up):
// a band of four rows once its top row is done, a group of bands once its top band is. On the AVX2 road
// the bands left over from whole groups go in pairs, and a last odd one alone on the SSE2 road.
template <class Rows> class CHorizontalPass {
public:
    static constexpr int C = Rows::Channels;
    static constexpr int K = CBandGrouping<C>::Bands;

    CHorizontalPass(const CRecursiveGaussian& g, typename Rows::Writer* writer, int width, int height) :
        writer(writer), width(width), vector(g.UseVectorPath != 0), avx2(vector && Simd::UseAvx2()),
        group(avx2 ? RecursiveGaussianAvx2::BandsPerGroup(C) : K), dual(DoubleCoefficients(g)),
        single(SingleCoefficients(g)), lanes(single), bands(vector ? height / 4 : 0), groupedBands(bands / group * group),
        // One float per byte position, band and row of the band.
        inputs(vector ? static_cast<size_t>(width) * C * group * 4 : 0),
        outputs(vector ? static_cast<size_t>(width) * C * group * 4 : 0), causal(static_cast<size_t>(width) + 4)
    {
    }

    // Expects each row once, from the bottom up. For a gray image of height 30 on the SSE2 road
    // there are 7 bands, 4 of them grouped: rows 29 and 28 are smoothed alone, rows 24, 20 and 16
    // each start one band, row 0 starts bands 0 to 3, and the other calls do nothing.
    void RowDone(int y)
    {
        // Without the vector path bands is 0, so each row is smoothed here.
        if (y >= 4 * bands) {
            SmoothRowScalar<C>(dual, TargetLine(writer, y), width, causal.Get());
            writer->ReleaseLine(y);
        } else if (y % 4 == 0) {
            const int band = y / 4;
            if (band < groupedBands) {
                if (band % group == 0) {
                    SmoothGroup(y, group);
                }
            } else if (!avx2) {
                SmoothGroup(y, 1);
            } else if ((band - groupedBands) % 2 == 0) {
                // Pairs are counted from groupedBands, and the upper band of a pair starts it
                // because its rows finish last. With 4 grouped bands of 7, band 6 goes alone, band
                // 5 waits, and band 4 takes both 4 and 5.
                SmoothGroup(y, band + 1 < bands ? 2 : 1);
            }
        }
    }

private:
    // The order of these members matters, as later ones are initialised from earlier ones: avx2
    // from vector, group from avx2, lanes from single, groupedBands from bands and group, and the
    // buffer sizes from group.
    typename Rows::Writer* writer;
    const int width;
    const bool vector;
    const bool avx2;
    const int group;
    const CCoefficients<double> dual;
    const CCoefficients<float> single;
    const CVectorCoefficients lanes;
    const int bands;
    const int groupedBands;
    CWorkBuffer<float> inputs;
    CWorkBuffer<float> outputs;
    CWorkBuffer<float> causal;

    void SmoothGroup(int top, int count)
    {
        // Has room for 8 bands, so a group must not be larger than that.
        uint8_t* rows[4 * 8];
        for (int r = 0; r < 4 * count; ++r) {
            rows[r] = TargetLine(writer, top + r);
        }
        // The casts need 16-byte alignment, which the 32 bytes of CWorkBuffer cover.
        __m128* xs = reinterpret_cast<__m128*>(inputs.Get());
        __m128* ys = reinterpret_cast<__m128*>(outputs.Get());
        if (count == 1) {
            SmoothBands<C, 1>(lanes, rows, width, xs, ys);
        } else if (avx2) {
            RecursiveGaussianAvx2::SmoothBands(C, single, rows, count, width, inputs.Get(), outputs.Get());
        } else {
            // Off the AVX2 road count is either 1 or group, and group is then K, so the
            // compile-time band number agrees with count here.
            SmoothBands<C, K>(lanes, rows, width, xs, ys);
        }
        for (int r = 0; r < 4 * count; ++r) {
            writer->ReleaseLine(top + r);
        }
    }
};

// The source rows a vertical pass holds (at most three), each taken once.
template <class Reader> class CSourceRows {
public:
    explicit CSourceRows(Reader* reader) : reader(reader) {}

    // Looks among the held rows first, so a row asked for twice, as clamping at the edges does, is
    // taken from the reader once and released once. The arrays hold four rows and are not checked,
    // so callers must use Keep between steps.
    const uint8_t* Get(int y)
    {
        for (int i = 0; i < count; ++i) {
            if (rows[i] == y) {
                return lines[i];
            }
        }
        rows[count] = y;
        lines[count] = SourceLine(reader, y);
        return lines[count++];
    }

    // Gives back every held row outside [low, high].
    void Keep(int low, int high)
    {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (rows[i] < low || rows[i] > high) {
                reader->ReleaseLine(rows[i]);
            } else {
                // Closes the gaps in place; kept never passes i, so no entry is overwritten before
                // it has been looked at.
                rows[kept] = rows[i];
                lines[kept++] = lines[i];
            }
        }
        count = kept;
    }

private:
    Reader* reader;
    int rows[4];
    const uint8_t* lines[4];
    int count = 0;
};

// The two vertical passes, two rows at a time while two are left. Each row the anticausal pass
// finishes goes on to the horizontal pass.
template <class Rows>
void VerticalPasses(const CRecursiveGaussian& g, typename Rows::Reader* reader, typename Rows::Writer* writer,
    int rowBytes, int height, CHorizontalPass<Rows>& horizontal)
{
    const bool vector = g.UseVectorPath != 0;
    const bool avx2 = vector && Simd::UseAvx2();
    const int blocks = vector ? VectorBlockBytes(rowBytes) : 0;
    const CCoefficients<float> single = SingleCoefficients(g);
    const CCoefficients<double> dual = DoubleCoefficients(g);
    const CVectorCoefficients lanes(single);
    CSourceRows<typename Rows::Reader> source(reader);
    const int bottom = height - 1;

    // One row: the new state goes into older, and the two swap.
    const auto causalRow = [&](const uint8_t* x, const uint8_t* xPrev, float*& last, float*& older, uint8_t* out) {
        if (vector) {
            if (avx2) {
                RecursiveGaussianAvx2::CausalBlocks(single, x, xPrev, last, older, out, blocks);
            } else {
                CausalBlocks(lanes, x, xPrev, last, older, out, blocks);
            }
            CausalColumns(dual, x, xPrev, last, older, out, blocks, rowBytes);
        } else {
            CausalColumns(single, x, xPrev, last, older, out, 0, rowBytes);
        }
        // Waits until both the blocks and the leftover columns are done, since they fill different
        // parts of the same two state rows.
        std::swap(last, older);
    };
    const auto anticausalRow = [&](const uint8_t* x1, const uint8_t* x2, float*& last, float*& older, uint8_t* out) {
        if (vector) {
            if (avx2) {
                RecursiveGaussianAvx2::AnticausalBlocks(single, x1, x2, last, older, out, blocks);
            } else {
                AnticausalBlocks(lanes, x1, x2, last, older, out, blocks);
            }
            AnticausalColumns(dual, x1, x2, last, older, out, blocks, rowBytes);
        } else {
            AnticausalColumns(single, x1, x2, last, older, out, 0, rowBytes);
        }
        std::swap(last, older);
    };

    {
        CWorkBuffer<float> bufferA(rowBytes + 4), bufferB(rowBytes + 4), carried(blocks + 4);
        float* last = bufferA.Get();
        float* older = bufferB.Get();
        // The pair call takes no pointer to the previous row and gets carried instead. It starts
        // as row 0 because the row above the image counts as a repeat of row 0.
        CarryFloats(source.Get(0), carried.Get(), blocks);
        if (vector) {
            InitStates(dual.causalGain, source.Get(0), last, older, 0, rowBytes);
        } else {
            InitStates(single.causalGain, source.Get(0), last, older, 0, rowBytes);
        }
        for (int y = 0; y < height;) {
            // Five rows go as 0 and 1, 2 and 3, then 4 alone.
            const int count = y < bottom ? 2 : 1;
            const uint8_t* prev = source.Get(std::max(y - 1, 0));
            const uint8_t* cur = source.Get(y);
            uint8_t* out = TargetLine(writer, y);
            if (count == 2) {
                const uint8_t* next = source.Get(y + 1);
                uint8_t* out1 = TargetLine(writer, y + 1);
                if (vector) {
                    // Like the blocks, the remainder leaves last holding row y + 1 and older row y.
                    if (avx2) {
                        RecursiveGaussianAvx2::CausalBlocksPair(single, carried.Get(), cur, next, last, older, out, out1, blocks);
                    } else {
                        CausalBlocksPair(lanes, carried.Get(), cur, next, last, older, out, out1, blocks);
                    }
                    CausalColumns(dual, cur, prev, last, older, out, blocks, rowBytes);
                    // The state arguments change places here: the call above left row y in older,
                    // so this one reads it as the latest state and writes row y + 1 over last.
                    // That is the arrangement the next step expects, so no swap follows.
                    CausalColumns(dual, next, cur, older, last, out1, blocks, rowBytes);
                } else {
                    causalRow(cur, prev, last, older, out);
                    causalRow(next, cur, last, older, out1);
                }
                writer->ReleaseLine(y);
                writer->ReleaseLine(y + 1);
            } else {
                causalRow(cur, prev, last, older, out);
                writer->ReleaseLine(y);
            }
            y += count;
            source.Keep(y - 1, y - 1);
        }
        // No held row has the number height, so this releases whatever is left before the upward
        // pass starts.
        source.Keep(height, height);
    }

    CWorkBuffer<float> bufferA(rowBytes + 4), bufferB(rowBytes + 4), carried(blocks + 4);
    float* last = bufferA.Get();
    float* older = bufferB.Get();
    CarryFloats(source.Get(bottom), carried.Get(), blocks);
    if (vector) {
        InitStates(dual.anticausalGain, source.Get(bottom), last, older, 0, rowBytes);
    } else {
        InitStates(single.anticausalGain, source.Get(bottom), last, older, 0, rowBytes);
    }
    for (int y = bottom; y >= 0;) {
        const int count = y > 0 ? 2 : 1;
        // Row y takes its anticausal part from rows y + 1 and y + 2, clamped to the bottom. With
        // height 10, rows 9 and 8 both see row 9 twice, while row 7 sees rows 8 and 9.
        const uint8_t* x2 = source.Get(std::min(y + 2, bottom));
        const uint8_t* x1 = source.Get(std::min(y + 1, bottom));
        uint8_t* out = TargetLine(writer, y);
        if (count == 2) {
            const uint8_t* x0 = source.Get(y);
            uint8_t* out1 = TargetLine(writer, y - 1);
            if (vector) {
                if (avx2) {
                    RecursiveGaussianAvx2::AnticausalBlocksPair(single, carried.Get(), x1, x0, last, older, out, out1, blocks);
                } else {
                    AnticausalBlocksPair(lanes, carried.Get(), x1, x0, last, older, out, out1, blocks);
                }
                AnticausalColumns(dual, x1, x2, last, older, out, blocks, rowBytes);
                AnticausalColumns(dual, x0, x1, older, last, out1, blocks, rowBytes);
            } else {
                anticausalRow(x1, x2, last, older, out);
                anticausalRow(x0, x1, last, older, out1);
            }
            writer->ReleaseLine(y);
            writer->ReleaseLine(y - 1);
            // Both rows are released first because the horizontal pass takes them from the writer
            // again. It may overwrite them at once: the vertical recursion continues from its
            // float states and the source rows, not from finished target rows. Row y is reported
            // before y - 1 to keep the upward order.
            horizontal.RowDone(y);
            horizontal.RowDone(y - 1);
        } else {
            anticausalRow(x1, x2, last, older, out);
            writer->ReleaseLine(y);
            horizontal.RowDone(y);
        }
        y -= count;
        // The next rows take source rows y + 1 and y + 2 again (clamped).
        source.Keep(std::min(y + 1, bottom), std::min(y + 2, bottom));
    }
    source.Keep(height, height);
}

template <class Rows>
void RunPasses(const CRecursiveGaussian& g, const IImage* source, IImage* target, int width, int height)
{
    if (source->GetColority() != Rows::Colority || target->GetColority() != Rows::Colority) {
        LObj::GenerateInternalError("recursivegaussian", 121);
    }
    // Apply clears UseVectorPath for such sizes before calling, so the vector code can count on at
    // least one whole band.
    if (g.UseVectorPath != 0 && (width < 16 || height < 4)) {
        LObj::GenerateInternalError("recursivegaussian", 124);
    }
    // The passes begin by reading row 0, which an empty image does not have.
    if (height == 0) {
        return;
    }
    LObj::CPtr<typename Rows::Writer> writer;
    GetImageWriter(target, writer);
    LObj::CPtr<typename Rows::Reader> reader;
    GetImageReader(source, reader);
    CHorizontalPass<Rows> horizontal(g, writer.Ptr(), width, height);
    VerticalPasses<Rows>(g, reader.Ptr(), writer.Ptr(), width * Rows::Channels, height, horizontal);
}

} // namespace

CRecursiveGaussian::CRecursiveGaussian(double sigma)
{
    const double s = sigma >= 0.1 ? sigma : 0.1; // also for a sigma that is not a number
    const double alpha = 1.695 / s;
    const double e1 = std::exp(-alpha);
    const double e2 = std::exp(-2.0 * alpha);
    // This factor makes the causal and anticausal gains add up to 1, so flat areas keep their
    // value. With sigma 1.695, alpha is 1, k about 0.2497, and the two gains about 0.625 and
    // 0.375.
    const double k = (1.0 - e1) * (1.0 - e1) / (1.0 + 2.0 * alpha * e1 - e2);
    A0 = k;
    A1 = k * e1 * (alpha - 1.0);
    A2 = k * e1 * (alpha + 1.0);
    A3 = -k * e2;
    B1 = -2.0 * e1;
    B2 = e2;
    // For a constant input x the recursion settles where y = (A0 + A1) * x - (B1 + B2) * y, which
    // gives this quotient. The passes start from it, as if the edge row went on for ever.
    CausalGain = (A0 + A1) / (1.0 + B1 + B2);
    AnticausalGain = (A2 + A3) / (1.0 + B1 + B2);
    A0f = static_cast<float>(A0);
    A1f = static_cast<float>(A1);
    A2f = static_cast<float>(A2);
    A3f = static_cast<float>(A3);
    B1f = static_cast<float>(B1);
    B2f = static_cast<float>(B2);
    CausalGainf = static_cast<float>(CausalGain);
    AnticausalGainf = static_cast<float>(AnticausalGain);
    UseVectorPath = 1;
}

LObj::CPtr<IImage>& CRecursiveGaussian::Apply(LObj::CPtr<IImage>& result, const IImage* image)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("recursivegaussian", 66);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    if (info == nullptr) {
        LObj::GenerateInternalError("recursivegaussian", 71);
    }
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    if (UseVectorPath == 0 || width < 16 || height < 4) {
        // The field stays 0 afterwards, so a later and larger image given to the same object takes
        // the scalar path too.
        UseVectorPath = 0;
    }
    const int colority = image->GetColority();
    if (colority == C_BW) {
        LObj::GenerateInternalError("recursivegaussian", 80);
    } else if (colority != C_Gray && colority != C_RGB) {
        LObj::GenerateInternalError("recursivegaussian", 85);
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const int rowAlignment = UseVectorPath != 0 ? 16 : 4;
    LObj::CPtr<IImage> smoothed;
    if (colority == C_Gray) {
        smoothed = services->CreateWritableGrayImage(info.Ptr(), rowAlignment);
        RunPasses<CPixelTraits<CGrayColor>>(*this, image, smoothed.Ptr(), width, height);
    } else {
        smoothed = services->CreateWritableRGBImage(info.Ptr(), rowAlignment);
        RunPasses<CPixelTraits<CRGBColor>>(*this, image, smoothed.Ptr(), width, height);
    }
    // Assigned only when the passes are over, so result may hold the source image on entry without
    // the source being released while it is still read.
    result = smoothed;
    return result;
}

} // namespace Image
