// The command-line host as a user runs it: a subprocess on files written here, its output and its status.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <loamobj/test_hooks.h>
#include "frame_support.h"
#include "idoublepagesplit.h"
#include "registryrows.h"
#include "support/spreadpages.h"
#include "support/testsupport.h"

using namespace FrameTest;
using namespace TestSupport;

namespace {

// A transformer row whose class is not built yet, or "" when every row is built.
std::string PendingName()
{
    // Rows are taken in registry order and the first match wins. An unbuilt row whose name lacks
    // "Transformer", such as a parameter class, is passed over, because the callers put the name
    // where the host expects a transformer.
    for (const Host::CRegistryRow& row : Host::RegistryRows()) {
        const std::wstring name = row.Name;
        if (!row.Built && name.find(L"Transformer") != std::wstring::npos) {
            return LObj::CUnicodeString(row.Name).ToUtf8();
        }
    }
    // Callers must allow for the empty string: the help test skips its pending part on it, and the
    // failure table turns it into a command line that its loop recognises and leaves out.
    return "";
}

// What one run of the host left behind. Status keeps -1 unless the child exited by itself, so a
// run that never started or was killed cannot be mistaken for the statuses 0, 1 and 2 that the
// tests expect.
struct CRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Gives the whole contents, line ends included, so it also serves to compare image files byte for
// byte. A file that cannot be opened gives an empty string and no error.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Splits at line feeds and drops them: "a\nb\n" and "a\nb" both give two lines, and empty text
// gives none. A test that cares about the last line feed has to compare the raw text instead.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Follows symbolic links, so a link whose target is gone counts as absent.
bool Exists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// All tests of the suite share one temporary folder and the three input files written at its
// start. They read gray.png and rgb.pnm again and again, so a test must write its results under
// other names.
class HostTool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char folderTemplate[] = "/tmp/tessel-host-XXXXXX";
        // The template is a writable array because mkdtemp replaces its X characters in place with
        // the name it has made.
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        folder = folderTemplate;
        // A gray page of ink steps and an RGB image, written through the image core's file services.
        std::vector<uint8_t> inks;
        // The 96 pixels climb from 0 to 255 (95 * 255 / 95) in steps of 2 or 3. Pixel 37 is 9435 /
        // 95 = 99 and pixel 38 is 102, so a threshold of 100 falls between two neighbours.
        for (int i = 0; i < 12 * 8; ++i) {
            inks.push_back(static_cast<uint8_t>(i * 255 / 95));
        }
        const auto files = Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices");
        files->SaveImage(MakeGrayImage(12, 8, inks).Ptr(), LObj::CUnicodeString::FromUtf8(Path("gray.png")));
        files->SaveImage(MakeRandomImage(Image::C_RGB, 5, 3, 7).Ptr(), LObj::CUnicodeString::FromUtf8(Path("rgb.pnm")));
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a host process can open the file.
        std::ofstream(Path("broken.png")) << "not an image at all";
    }
    // Runs once after the last test. If the folder could not be made its name is empty, and rm -f
    // without an operand deletes nothing.
    static void TearDownTestSuite() { std::system(("rm -rf " + folder).c_str()); }

    static std::string Path(const std::string& name) { return folder + "/" + name; }

    // The arguments are pasted unquoted into a shell command, so a caller has to quote whatever
    // the shell would read in its own way. The redirections truncate both capture files, so
    // nothing of an earlier run shows up in this one.
    static CRun Tessel(const std::string& arguments)
    {
        CRun run;
        const std::string out = Path("stdout.txt");
        const std::string err = Path("stderr.txt");
        const int status = std::system((ProgramFolder() + "tessel " + arguments + " >" + out + " 2>" + err).c_str());
        // std::system returns a wait status, not the exit status: an exit with 2 arrives as 512 on
        // Linux and has to be unpacked.
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Out = ReadText(out);
        run.Err = ReadText(err);
        return run;
    }

    // Runs a command line through sh, with the outputs captured as Tessel does.
    static CRun Shell(const std::string& arguments)
    {
        CRun run;
        const std::string out = Path("stdout.txt");
        const std::string err = Path("stderr.txt");
        // The script runs in a second shell inside the one that std::system starts. A ulimit set
        // there ends with that shell and touches neither this test process nor later runs.
        const int status = std::system(("sh " + arguments + " >" + out + " 2>" + err).c_str());
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Out = ReadText(out);
        run.Err = ReadText(err);
        std::remove(out.c_str());
        std::remove(err.c_str());
        return run;
    }

    // The folder's file names, sorted, without the captured outputs.
    static std::vector<std::string> FolderEntries()
    {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        // A folder that cannot be opened gives an empty list, since the null test comes before the
        // first readdir.
        for (const dirent* entry = dir != nullptr ? readdir(dir) : nullptr; entry != nullptr; entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The capture files are left out because Tessel leaves them in the folder while Shell
            // removes them; counted, they would make two listings differ by which helper ran last.
            if (name != "." && name != ".." && name != "stdout.txt" && name != "stderr.txt") {
                names.push_back(name);
            }
        }
        if (dir != nullptr) {
            closedir(dir);
        }
        // readdir promises no order, and the callers compare whole lists with ==.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Reads a result back in this process, through the same kind of file services that wrote the
    // inputs. Source and result therefore pass through the same reading before their pixels are
    // compared.
    static LObj::CPtr<Image::IImage> Load(const std::string& name)
    {
        return Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices")
            ->LoadImage(LObj::CUnicodeString::FromUtf8(Path(name)));
    }

    // Static because the suite's set-up, which fills it in, is static and runs before any test
    // object exists. The definition below the class gives it storage.
    static std::string folder;
};

std::string HostTool::folder;

} // namespace

// The expected list comes from the module loaded into this process, so the test needs no list of
// names to maintain. A new row changes both sides at once, and what stays under test is the order,
// the kinds and the tab-separated form.
TEST_F(HostTool, ListsTheModulesNamesInRegistryOrderWithTheirKinds)
{
    std::vector<std::string> expected;
    {
        const CLoadedModule module;
        ASSERT_NE(module.Handle(), nullptr);
        // Indexed by what KindOf returns, so the order of these words has to follow the order of
        // that enumeration.
        const char* kinds[] = { "transformer", "parameters", "parameter creator", "object" };
        for (const LObj::CUnicodeString& name : module.Names()) {
            expected.push_back(name.ToUtf8() + "\t" + kinds[KindOf(name.Str())]);
        }
    }
    const CRun run = Tessel("list --names");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(Lines(run.Out), expected);
}

// Uses the plain listing as the reference for the aligned one. The two must have the same number
// of lines in the same order, since they are compared by index.
TEST_F(HostTool, ListsEachNameWithWhatItIs)
{
    const CRun names = Tessel("list --names");
    const CRun run = Tessel("list");
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> rows = Lines(names.Out);
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // The name, spaces, then its kind and what it is.
        const size_t tab = rows[i].find('\t');
        const std::string name = rows[i].substr(0, tab);
        const std::string kind = rows[i].substr(tab + 1);
        // The search starts just behind the name, so the width of the padding does not matter. It
        // finds nothing if the line ends there, hence the assertion before the position is used.
        const size_t described = lines[i].find_first_not_of(' ', name.size());
        ASSERT_NE(described, std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].substr(0, name.size()), name);
        EXPECT_EQ(lines[i].compare(described, kind.size(), kind), 0) << lines[i];
        if (kind == "transformer") {
            EXPECT_NE(lines[i].find("."), std::string::npos) << "a transformer's line ends with its sentence: " << lines[i];
        }
    }
}

TEST_F(HostTool, HelpTellsTheCommandsAndEachNamesFacts)
{
    for (const char* arguments : { "--help", "help" }) {
        const CRun run = Tessel(arguments);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        for (const char* part : { "tessel list", "tessel info IN", "tessel run NAME", "tessel split [--set FIELD=VALUE]... IN",
                 "tessel help [NAME]", "--set FIELD=VALUE",
                 "rationals 3/2", "colours #RRGGBB", "Exit status: 0 done; 1 refused", "2 wrong usage" }) {
            EXPECT_NE(run.Out.find(part), std::string::npos) << part;
        }
    }
    // The limit covers the whole process, from start to exit: help on a single name has to stay
    // quick enough for use at a prompt.
    const auto started = std::chrono::steady_clock::now();
    const CRun cut = Tessel("help Image.CutTransformer");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(cut.Status, 0) << cut.Err;
    EXPECT_EQ(Lines(cut.Out), (std::vector<std::string>{ "Image.CutTransformer: transformer",
                                  "  Bitonal, gray and RGB keep their colority at the same size.",
                                  "Parameters: Image.CutParams (its own); no other class with --params",
                                  "Fields of Image.CutParams (--set FIELD=VALUE):",
                                  "  Region     a rectangle l,t,r,b; default none",
                                  "  FillColor  a colour #RRGGBB; default #000000" }));
    // Runs only while some transformer row is unbuilt. Help on such a name is an answer with
    // status 0, although running the same name is refused.
    const std::string name = PendingName();
    if (!name.empty()) {
        const CRun pending = Tessel("help " + name);
        EXPECT_EQ(pending.Status, 0) << pending.Err;
        EXPECT_EQ(pending.Out, name + ": pending: its row is in the registry, but its class is not built yet\n");
    }
}

TEST_F(HostTool, DescribesAnImageFile)
{
    const CRun run = Tessel("info " + Path("gray.png"));
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    // Fatal, because the checks below index the first four lines.
    ASSERT_GE(lines.size(), 4u) << run.Out;
    EXPECT_EQ(lines[0], "size: 12 x 8");
    EXPECT_EQ(lines[1], "colority: 1 (gray)");
    // Only the labels of the resolution and metadata lines are fixed here (12 and 10 characters);
    // their values are left open.
    EXPECT_EQ(lines[2].compare(0, 12, "resolution: "), 0) << lines[2];
    EXPECT_EQ(lines[3].compare(0, 10, "metadata: "), 0) << lines[3];
    const CRun rgb = Tessel("info " + Path("rgb.pnm"));
    EXPECT_EQ(rgb.Status, 0) << rgb.Err;
    EXPECT_NE(rgb.Out.find("size: 5 x 3\ncolority: 2 (RGB)\n"), std::string::npos) << rgb.Out;
}

TEST_F(HostTool, RunsATransformerWithItsOwnParametersOrNamedOnes)
{
    // Black where the ink is at least the threshold.
    for (const std::string& params : { std::string(), std::string("--params Image.BinarizationParams ") }) {
        SCOPED_TRACE(params);
        const CRun run = Tessel("run Image.MainBinarizer " + params + "--set Threshold=100 " + Path("gray.png") + " "
            + Path("bw.pnm"));
        ASSERT_EQ(run.Status, 0) << run.Err;
        // A successful run prints nothing on either stream.
        EXPECT_EQ(run.Out + run.Err, "");
        const CPixels source = ReadPixels(Load("gray.png").Ptr());
        const CPixels result = ReadPixels(Load("bw.pnm").Ptr());
        CPixels expected = MakePixels(Image::C_BW, source.Width, source.Height);
        for (int y = 0; y < source.Height; ++y) {
            for (int x = 0; x < source.Width; ++x) {
                // Inks 99 and 102 lie next to each other in row 3, at x = 1 and x = 2: the first
                // must come out white (0) and the second black (1).
                expected.At(x, y) = source.At(x, y) >= 100 ? 1 : 0;
            }
        }
        EXPECT_SAME_PIXELS(result, expected);
    }
    // Several fields, a rational and a colour among them.
    const CRun rotated = Tessel("run Image.RotationalImageTransformer --set Angle=90/1 --set BackgroundColor=#FFFFFF "
        + Path("gray.png") + " " + Path("turned.png"));
    ASSERT_EQ(rotated.Status, 0) << rotated.Err;
    // A quarter turn swaps the sides, so the 12 x 8 page becomes 8 wide.
    EXPECT_EQ(Load("turned.png")->GetImageInfo()->GetWidth(), 8);
    const CRun halved = Tessel("run Image.StretchTransformer --set Scale=0.5 --set Mode=0 " + Path("gray.png") + " "
        + Path("half.png"));
    ASSERT_EQ(halved.Status, 0) << halved.Err;
    // 12 * 0.5 = 6. The scale is given as a decimal here, where the angle above is given as a
    // rational.
    EXPECT_EQ(Load("half.png")->GetImageInfo()->GetWidth(), 6);
}

TEST_F(HostTool, RunsTheModulesOwnTransformers)
{
    // The tab in the search text ends the name, so a longer name that merely begins with this one
    // does not count.
    if (Tessel("list --names").Out.find("Image.InversionTransformer\t") == std::string::npos) {
        GTEST_SKIP() << "the inversion is not registered yet";
    }
    const CRun run = Tessel("run Image.InversionTransformer --set Region=0,0,6,8 " + Path("gray.png") + " " + Path("inv.png"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const CPixels source = ReadPixels(Load("gray.png").Ptr());
    // The region's right edge is exclusive: 0,0,6,8 covers columns 0 to 5 over the full height.
    // Columns 6 to 11 keep the source's values, which this copy supplies.
    CPixels expected = source;
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < 6; ++x) {
            expected.At(x, y) = static_cast<uint8_t>(255 - source.At(x, y));
        }
    }
    EXPECT_SAME_PIXELS(ReadPixels(Load("inv.png").Ptr()), expected);
    // An enumeration by the name of its value or its number: only the blue bytes (the first) go to zero.
    for (const char* channel : { "blue", "2" }) {
        SCOPED_TRACE(channel);
        const CRun levels = Tessel(std::string("run Image.LevelsAdjustmentTransformer --set Channel=") + channel
            + " --set OutputWhiteLevel=0 " + Path("rgb.pnm") + " " + Path("levels.pnm"));
        ASSERT_EQ(levels.Status, 0) << levels.Err;
        CPixels expectedRgb = ReadPixels(Load("rgb.pnm").Ptr());
        for (int y = 0; y < expectedRgb.Height; ++y) {
            for (int x = 0; x < expectedRgb.Width; ++x) {
                // The value's number and the byte's place differ: blue is 2 in the order red,
                // green, blue, all that the host lists, but byte 0 of a pixel.
                expectedRgb.At(x, y, 0) = 0;
            }
        }
        EXPECT_SAME_PIXELS(ReadPixels(Load("levels.pnm").Ptr()), expectedRgb);
    }
}

TEST_F(HostTool, PreprocessesTheSamplePageByItsClassWithTheModelOfTheBuild)
{
    // The sample page tool's page is text: bitonal; a smooth gray field is a picture: gray as it was.
    ASSERT_EQ(std::system((ProgramFolder() + "samplepage " + Path("page.png") + " >/dev/null").c_str()), 0);
    const CRun run = Tessel("run Image.RQSPreprocessingTransformerClass " + Path("page.png") + " " + Path("page.tif"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Load("page.tif")->GetColority(), Image::C_BW);
    std::vector<uint8_t> inks;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            // A slanted ramp from 30 to 219 (30 + 698 * 190 / 700 in the last corner).
            // Neighbouring pixels differ by at most 1, so there are no edges that could be taken
            // for text.
            inks.push_back(static_cast<uint8_t>(30 + (x + y) * 190 / 700));
        }
    }
    Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices")
        ->SaveImage(MakeGrayImage(400, 300, inks).Ptr(), LObj::CUnicodeString::FromUtf8(Path("field.png")));
    const CRun field = Tessel("run Image.RQSPreprocessingTransformerClass " + Path("field.png") + " " + Path("field-out.png"));
    ASSERT_EQ(field.Status, 0) << field.Err;
    // Every pixel has to survive, not only the colority, so this fails if the gray page is
    // smoothed or rescaled on the way.
    EXPECT_SAME_PIXELS(ReadPixels(Load("field-out.png").Ptr()), ReadPixels(Load("field.png").Ptr()));
}

TEST_F(HostTool, EachFailureIsOneLineAndANonZeroStatus)
{
    const std::string in = Path("gray.png");
    // One output name serves the whole table, so the check that it does not exist also fails for
    // later rows once any row has written it.
    const std::string out = Path("never.png");
    // Several rows fix which complaint wins when more than one could apply. Image.AlgorithmClass
    // with --set is reported as not a transformer before anything is said of its parameters, while
    // Image.TextureSmoother gets past that check and is told to name a class.
    const struct {
        std::string Arguments;
        std::string Line;
    } cases[] = {
        { "run Image.NoSuchTransformer " + in + " " + out, "tessel: unknown name \"Image.NoSuchTransformer\"" },
        { "run Image.MirorTransformer " + in + " " + out,
            "tessel: unknown name \"Image.MirorTransformer\"; did you mean Image.MirrorTransformer?" },
        { "help Image.GausSmoothingParams", "tessel: unknown name \"Image.GausSmoothingParams\"; did you mean Image.GaussSmoothingParams?" },
        { "run " + PendingName() + " " + in + " " + out,
            "tessel: \"" + PendingName() + "\" is in the registry, but its class is not built yet" },
        { "run Image.ImageServices " + in + " " + out, "tessel: \"Image.ImageServices\" is not a transformer" },
        { "run Image.MainBinarizer " + Path("missing.png") + " " + out, "tessel: cannot read \"" + Path("missing.png") + "\"" },
        { "info " + Path("missing.png"), "tessel: cannot read \"" + Path("missing.png") + "\"" },
        { "run Image.MainBinarizer --set Threshhold=1 " + in + " " + out,
            "tessel: \"Image.BinarizationParams\" has no field \"Threshhold\" (fields: Method, Threshold, CleanupLevel)" },
        { "run Image.MainBinarizer --set Threshold=abc " + in + " " + out,
            "tessel: bad value \"abc\" for Threshold: expected an integer" },
        { "run Image.MainBinarizer --set Threshold=1.5 " + in + " " + out,
            "tessel: bad value \"1.5\" for Threshold: expected an integer" },
        { "run Image.RotationalImageTransformer --set BackgroundColor=white " + in + " " + out,
            "tessel: bad value \"white\" for BackgroundColor: expected a colour #RRGGBB" },
        { "run Image.LevelsAdjustmentTransformer --set Channel=purple " + in + " " + out,
            "tessel: bad value \"purple\" for Channel: expected one of red, green, blue, all" },
        { "run Image.LevelsAdjustmentTransformer --set Channel=4 " + in + " " + out,
            "tessel: bad value \"4\" for Channel: expected one of red, green, blue, all" },
        { "run Image.StretchTransformer --params Image.NoSuchParams --set Scale=2 " + in + " " + out,
            "tessel: unknown name \"Image.NoSuchParams\"" },
        { "run Image.AlgorithmClass --set Scale=2 " + in + " " + out,
            "tessel: \"Image.AlgorithmClass\" is not a transformer" },
        { "run Image.TextureSmoother --set Scale=2 " + in + " " + out,
            "tessel: \"Image.TextureSmoother\" has no parameter class of its own; name one with --params" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        // With no pending row the name is empty and the line begins with "run" and two spaces,
        // which no other row does.
        if (c.Arguments.compare(0, 5, "run  ") == 0) {
            continue; // no row left pending
        }
        const CRun run = Tessel(c.Arguments);
        EXPECT_NE(run.Status, 0);
        EXPECT_EQ(run.Out, "");
        // Compared with the line feed included, so a second line or a missing line end fails too.
        EXPECT_EQ(run.Err, c.Line + "\n");
        EXPECT_FALSE(Exists(out));
    }
}

TEST_F(HostTool, ReportsOfTheRunAreOneLineNamingTheErrorAndItsParameters)
{
    // The image core refuses a scale of zero as an internal error, named after the field given, and an
    // unreadable file with a check.
    const CRun internal = Tessel("run Image.StretchTransformer --set Scale=0 " + Path("gray.png") + " " + Path("x.png"));
    EXPECT_NE(internal.Status, 0);
    EXPECT_EQ(Lines(internal.Err).size(), 1u) << internal.Err;
    EXPECT_EQ(internal.Err, "tessel: Scale=0 refused: internal error (gesso, 743)\n");
    const CRun check = Tessel("info " + Path("broken.png"));
    EXPECT_NE(check.Status, 0);
    EXPECT_EQ(Lines(check.Err).size(), 1u) << check.Err;
    // Only the start of the error's name is compared. The file has a .png ending but holds plain
    // text, so the refusal comes from reading its contents, not from a missing file.
    EXPECT_EQ(check.Err.compare(0, 15, "tessel: ERR_IMA"), 0) << check.Err;
}

// A value the parameter class refuses, in its setter or at the run, names the fields given beside the
// internal error; a result too large names its size; a file name that is not UTF-8 is refused as such.
TEST_F(HostTool, RefusalsNameWhatTheUserGave)
{
    const std::string in = Path("gray.png");
    const std::string out = Path("refused.png");
    // The byte 0xFF cannot occur in UTF-8. The escape stops at the full stop because that is no
    // hexadecimal digit. The expected messages show the byte as the four characters \xFF.
    const std::string bad = Path("bad\xFF.png");
    // The sizes follow from the 12 x 8 page: a scale of 1e4 gives 120000 x 80000, and 85899346 x
    // 57266231 keeps the same 3 to 2 ratio. Output levels 9 and 10 are refused as a pair, so both
    // fields are named, in the order given.
    const struct {
        std::string Arguments;
        std::string Line;
    } cases[] = {
        { "run Image.LevelsAdjustmentTransformer --set InputBlackLevel=256 " + in + " " + out,
            "tessel: InputBlackLevel=256 refused: internal error (levelsadjuster, 43)" },
        { "run Image.LevelsAdjustmentTransformer --set OutputWhiteLevel=9 --set OutputBlackLevel=10 " + in + " " + out,
            "tessel: OutputWhiteLevel=9, OutputBlackLevel=10 refused: internal error (levelsadjuster, 47)" },
        { "run Image.GarbageRemovalTransformer --set GarbageSize=-5 " + in + " " + out,
            "tessel: GarbageSize=-5 refused: internal error (garbageremovalparams, 35)" },
        { "run Image.StretchTransformer --params Image.StretchParams --set Scale=1e4 " + in + " " + out,
            "tessel: ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG: 120000 x 80000, sides up to 65535, 1 GiB of pixels" },
        { "run Image.DitheringBinarizer --set TargetResolution=2147483647 " + in + " " + out,
            "tessel: ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG: 85899346 x 57266231, sides up to 65535, 1 GiB of pixels" },
        { "run Image.InversionTransformer " + in + " '" + bad + "'",
            "tessel: the file name \"" + Path("bad\\xFF.png") + "\" is not valid UTF-8" },
        { "info '" + bad + "'", "tessel: the file name \"" + Path("bad\\xFF.png") + "\" is not valid UTF-8" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const CRun run = Tessel(c.Arguments);
        // Exactly 1 here: the command line is well formed and its content is refused, whereas
        // wrong usage gives 2.
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, c.Line + "\n");
        EXPECT_FALSE(Exists(out));
        EXPECT_FALSE(Exists(bad));
    }
}

// Memory that runs out on an image within the limits (36000 x 24000 gray under a 400 MB address space) is
// one line. The sanitizers reserve more address space than that, so there it is not tried.
TEST_F(HostTool, MemoryThatRunsOutIsOneLine)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' shadow memory passes any address-space limit";
#endif
    const std::string out = Path("huge.png");
    // In sh -c the first word after the script becomes $0 and the rest $@, so exec replaces the
    // shell with the host under the limit and its status comes back unchanged. The result would be
    // 12 * 3000 by 8 * 3000 pixels: 864,000,000 bytes stay below the 1 GiB bound but cannot fit
    // into 400000 KiB.
    const CRun run = Shell("-c 'ulimit -v 400000; exec \"$0\" \"$@\"' " + ProgramFolder()
        + "tessel run Image.StretchTransformer --params Image.StretchParams --set Scale=3000 " + Path("gray.png") + " " + out);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "tessel: out of memory\n");
    EXPECT_FALSE(Exists(out));
}

// A save that fails (here past a file-size limit, as on a full disk) leaves every file as it was: the input of an
// in-place run, an existing OUT, a symbolic link given as OUT and its target; nothing else is left in the folder.
TEST_F(HostTool, AFailedSaveLeavesEveryFileAsItWas)
{
    const std::string noise = Path("noise.pgm");
    Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices")
        ->SaveImage(MakeRandomImage(Image::C_Gray, 150, 100, 5).Ptr(), LObj::CUnicodeString::FromUtf8(noise));
    const std::string before = ReadText(noise);
    // The limit of 4 blocks below is at most 4096 bytes, whichever block size the shell uses. A
    // result this large is sure to pass it part way through the save.
    ASSERT_GT(before.size(), 8000u);
    std::ofstream(Path("old.pgm")) << "old contents";
    // The target is relative, so it is looked up in the link's own folder.
    ASSERT_EQ(symlink("old.pgm", Path("link.pgm").c_str()), 0);
    // Taken after every input is in place. Comparing with it after a run also reveals a temporary
    // file left behind by the failed save.
    const std::vector<std::string> entries = FolderEntries();
    const std::string limited = "-c 'ulimit -f 4; exec \"$0\" \"$@\"' " + ProgramFolder() + "tessel run Image.InversionTransformer ";
    // The three outputs share one state: each failed run must leave everything unchanged, or the
    // next round starts from wrong files.
    for (const std::string& out : { noise, Path("old.pgm"), Path("link.pgm") }) {
        SCOPED_TRACE(out);
        const CRun run = Shell(limited + noise + " " + out);
        // By default the signal for passing the file-size limit kills a process. Status 1 and one
        // line of text show that the host met the failure as an ordinary write error instead.
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(Lines(run.Err).size(), 1u) << run.Err;
        EXPECT_NE(run.Err.find("cannot write file"), std::string::npos) << run.Err;
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of raw pixel
        // bytes.
        EXPECT_TRUE(ReadText(noise) == before);
        EXPECT_EQ(ReadText(Path("old.pgm")), "old contents");
        char link[64] = "";
        // readlink returns the length (7 for "old.pgm") and adds no terminator. The zero-filled
        // array, read one byte short, supplies it for the string comparison below.
        EXPECT_EQ(readlink(Path("link.pgm").c_str(), link, sizeof(link) - 1), 7);
        EXPECT_STREQ(link, "old.pgm");
        EXPECT_EQ(FolderEntries(), entries);
    }
    // Without the limit the same saves succeed; through the link its target is replaced and the link kept.
    EXPECT_EQ(Tessel("run Image.InversionTransformer " + noise + " " + Path("link.pgm")).Status, 0);
    EXPECT_EQ(ReadText(Path("old.pgm")).size(), before.size());
    struct stat status;
    // lstat looks at the link itself; stat would follow it and report a regular file even when the
    // link was intact.
    ASSERT_EQ(lstat(Path("link.pgm").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    // This has to come after the save through the link. Both runs must read the same uninverted
    // noise for their results to be equal, and this one overwrites it.
    EXPECT_EQ(Tessel("run Image.InversionTransformer " + noise + " " + noise).Status, 0);
    EXPECT_TRUE(ReadText(noise) == ReadText(Path("old.pgm"))) << "inverted in place, as through the link";
    for (const char* name : { "noise.pgm", "old.pgm", "link.pgm" }) {
        std::remove(Path(name).c_str());
    }
}

TEST_F(HostTool, BadCommandLinesShowTheUsage)
{
    // The names a and b stand for files that do not exist. Getting the usage text, not a complaint
    // about reading, shows that the command line is checked before any file is opened.
    for (const char* arguments : { "", "frobnicate", "list extra", "list --names extra", "help a b", "--help extra", "info",
             "run Image.MainBinarizer onlyone",
             "run --set Threshold Image.MainBinarizer a b", "run --bogus Image.MainBinarizer a b", "split",
             "split a b", "split --set Orientation a", "split --set =1 a", "split --params X a" }) {
        SCOPED_TRACE(arguments);
        const CRun run = Tessel(arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("usage: tessel list"), std::string::npos) << run.Err;
    }
}

TEST_F(HostTool, SplitPrintsTheResultAFieldALine)
{
    // The detection also runs in this process further down, so the module is needed here as well
    // as in the host.
    LoadTessel();
    const ScanPages::CSpread spread = ScanPages::MakeSpread(1000, 700, 470, 1.0, 2);
    std::vector<uint8_t> inks = spread.Ink;
    const auto files = Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices");
    const auto image = MakeGrayImage(spread.Width, spread.Height, inks);
    // PNG keeps the pixels exactly, so the host reading this file and the detection given the
    // image in memory work on the same page.
    files->SaveImage(image.Ptr(), LObj::CUnicodeString::FromUtf8(Path("spread.png")));
    for (const bool detect : { true, false }) {
        const CRun run = Tessel(std::string("split ") + (detect ? "" : "--set DetectOrientation=false --set Orientation=2 ")
            + Path("spread.png"));
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        // The same as the detection in this process, printed in the host's forms.
        const auto params = Create<Image::IDoublePageSplitParams>(L"Image.DoublePageSplitParamsClass");
        params->SetDetectOrientation(detect);
        // Set in both rounds, though the host gets an orientation only when detection is off. In
        // the first round the expected output still says 1, so the given 2 must have no influence
        // while detection is on.
        params->SetOrientation(2);
        LObj::CPtr<Image::IDoublePageSplitResult> result;
        Create<Image::IDoublePageSplit>(L"Image.DoublePageSplit")->Detect(result, image.Ptr(), params.Ptr());
        LObj::CArray<Trellis::Geometry::CFQuadrangle> pages;
        result->GetPages(pages);
        LObj::CArray<LObj::CRect> rects;
        result->GetPageRects(rects);
        // Each corner begins with a space, so the text follows the label's colon directly:
        // "LeftPage:" and " 0.00,0.00" four times.
        auto page = [&pages](int p) {
            std::string text;
            for (int i = 0; i < 4; ++i) {
                char corner[64];
                std::snprintf(corner, sizeof corner, " %.2f,%.2f", pages[p][i].x, pages[p][i].y);
                text += corner;
            }
            return text;
        };
        auto rect = [&rects](int r) {
            return std::to_string(rects[r].left) + "," + std::to_string(rects[r].top) + ","
                + std::to_string(rects[r].right) + "," + std::to_string(rects[r].bottom);
        };
        char angle[64];
        // Both sides are compared as printed text, so the number of decimals is part of the
        // expected form.
        std::snprintf(angle, sizeof angle, "Angle: %.6f", result->GetAngle());
        EXPECT_EQ(Lines(run.Out), (std::vector<std::string>{ angle,
                                      "LeftPageWidth: " + std::to_string(result->GetLeftPageWidth()),
                                      "LeftPage:" + page(0), "RightPage:" + page(1), "LeftPageRect: " + rect(0),
                                      "RightPageRect: " + rect(1), "SplitTopX: " + std::to_string(result->GetSplitTopX()),
                                      "SplitBottomX: " + std::to_string(result->GetSplitBottomX()),
                                      "Score: " + std::to_string(result->GetScore()),
                                      "Orientation: " + std::to_string(detect ? 1 : 2) }));
    }
    // A bitonal page is not analysed.
    files->SaveImage(MakeRandomImage(Image::C_BW, 40, 30, 4).Ptr(), LObj::CUnicodeString::FromUtf8(Path("split.pbm")));
    // The run still succeeds and prints all ten fields, so a script can read the output the same
    // way. A page that was not analysed shows as -1 for the page width and split positions, with
    // score and orientation 0.
    const CRun bitonal = Tessel("split " + Path("split.pbm"));
    EXPECT_EQ(bitonal.Status, 0) << bitonal.Err;
    EXPECT_EQ(Lines(bitonal.Out), (std::vector<std::string>{ "Angle: 180.000000", "LeftPageWidth: -1",
                                      "LeftPage: 0.00,0.00 0.00,0.00 0.00,0.00 0.00,0.00",
                                      "RightPage: 0.00,0.00 0.00,0.00 0.00,0.00 0.00,0.00", "LeftPageRect: 0,0,0,0",
                                      "RightPageRect: 0,0,0,0", "SplitTopX: -1", "SplitBottomX: -1", "Score: 0",
                                      "Orientation: 0" }));
    // Refusals: a field the class lacks, a value of another form, an orientation the detection cannot use, a file
    // that is not there.
    for (const char* arguments : { "split --set Sigma=2 ", "split --set Orientation=x ",
             "split --set DetectOrientation=false --set Orientation=5 ", "split /nonexistent/" }) {
        // The spread's path is appended to each text. The last one has no space at its end, so the
        // path becomes part of a longer one under a folder that does not exist, while the others
        // get the real file as their input.
        const CRun run = Tessel(arguments + Path("spread.png"));
        EXPECT_EQ(run.Status, 1) << arguments;
        EXPECT_EQ(run.Out, "") << arguments;
        EXPECT_EQ(Lines(run.Err).size(), 1u) << run.Err;
    }
}
