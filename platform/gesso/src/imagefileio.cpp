// File access, checks and limits shared by the image-file codecs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <loamobj/errors.h>
#include "imagefilecommon.h"

namespace Image {
namespace ImageFile {

namespace {

// A null reason becomes an empty text, so FromUtf8 is not handed a null pointer.
[[noreturn]] void Fail(const wchar_t* name, const LObj::CUnicodeString& path, const char* reason)
{
    const LObj::CUnicodeString text = LObj::CUnicodeString::FromUtf8(reason != nullptr ? reason : "");
    LObj::GenerateCheck(LObj::CError(name), path, text);
    // A check never returns; this keeps the promise should a report mode ever let it.
    throw LObj::CCheckError(name, path, text, L"");
}

} // namespace

void FailInvalid(const LObj::CUnicodeString& path, const char* reason)
{
    Fail(L"ERR_IMAGE_INVALID_IMAGE_FILE", path, reason);
}

void FailUnsupported(const LObj::CUnicodeString& path, const char* reason)
{
    Fail(L"ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT", path, reason);
}

// Takes 64-bit sizes so that a codec can check what the file claims before narrowing it to int;
// the empty test comes first, so zero and negative sizes are reported as invalid, not as
// unsupported.
void CheckSize(const LObj::CUnicodeString& path, int colority, int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0) {
        FailInvalid(path, "empty image");
    }
    if (!Gesso::ImageSizeAllowed(colority, width, height)) {
        FailUnsupported(path, colority == C_BW ? "bitonal image too large" : "image too large");
    }
}

std::vector<uint8_t> ReadWholeFile(const LObj::CUnicodeString& path)
{
    FILE* f = std::fopen(path.ToUtf8().c_str(), "rb");
    if (f == nullptr) {
        FailInvalid(path, "cannot open file");
    }
    std::vector<uint8_t> bytes;
    // Seeking to the end and asking the position gives the size; once a step fails the later ones
    // are skipped and size is -1.
    bool failed = std::fseek(f, 0, SEEK_END) != 0;
    const long size = failed ? -1 : std::ftell(f);
    failed = failed || size < 0 || std::fseek(f, 0, SEEK_SET) != 0;
    // Tested before the resize, so an oversized file costs no allocation. The handle has no owner
    // object, hence the fclose on each way out, the catch below included.
    if (!failed && size > kMaxFileBytes) {
        std::fclose(f);
        FailUnsupported(path, "file too large");
    }
    if (!failed) {
        try {
            bytes.resize(static_cast<size_t>(size));
        } catch (...) {
            std::fclose(f);
            throw;
        }
        // A short read counts as a failure. An empty file passes with 0 == 0 and returns an empty
        // vector, which the codec has to refuse.
        failed = std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size();
    }
    std::fclose(f);
    if (failed) {
        FailInvalid(path, "cannot read file");
    }
    return bytes;
}

namespace {

// Keeps the slash, so a name can be appended directly: "/a/b.png" gives "/a/", and "b.png" gives
// an empty string.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path names once its symbolic links are followed; a link to nothing names the file it would make.
std::string FinalTarget(const std::string& path)
{
    std::string target = path;
    // The bound ends a cycle of links; the name reached by then is used.
    for (int links = 0; links < 40; ++links) {
        struct stat status;
        char text[PATH_MAX];
        if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            break;
        }
        const ssize_t length = readlink(target.c_str(), text, sizeof(text));
        // readlink adds no terminator and cuts silently, so a filled buffer may hold only part of
        // the link and is not followed.
        if (length <= 0 || length >= ssize_t(sizeof(text))) {
            break;
        }
        const std::string link(text, static_cast<size_t>(length));
        // A relative link counts from the folder of the link itself: "/a/x" pointing to "../b/y"
        // becomes "/a/../b/y".
        target = link[0] == '/' ? link : FolderOf(target) + link;
    }
    return target;
}

// Atomic, so saves running at once in several threads get different temporary names; the process
// id in the name separates processes.
std::atomic<unsigned> saveCount(0);

} // namespace

CSaveTarget::CSaveTarget(const LObj::CUnicodeString& path) : path(path), target(FinalTarget(path.ToUtf8()))
{
    const size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        // Hidden, beside the target so that the rename stays on one file system; the umask applies.
        temporary = FolderOf(target) + "." + name + "." + std::to_string(getpid()) + "." + std::to_string(saveCount++) + ".tmp";
        // Readable too: the TIFF writer reads its directory back.
        descriptor = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL makes open fail on a name already taken, and only that is worth another number;
        // any other error would just repeat.
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor < 0) {
        FailInvalid(path, "cannot create file");
    }
    // A replaced file keeps its permissions.
    struct stat status;
    // For a new target stat fails and the mode from open stays. A refused fchmod is ignored and
    // does not stop the save.
    if (stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        (void)fchmod(descriptor, status.st_mode & 07777);
    }
}

// Closes the descriptor only if nobody took it. Without a successful Commit the temporary file is
// removed, also when an exception unwinds the save.
CSaveTarget::~CSaveTarget()
{
    if (descriptor >= 0) {
        close(descriptor);
    }
    if (!committed) {
        unlink(temporary.c_str());
    }
}

int CSaveTarget::TakeDescriptor()
{
    const int taken = descriptor;
    descriptor = -1;
    return taken;
}

// Set only after the rename succeeds, so that after a failure the destructor still removes the
// temporary file.
void CSaveTarget::Commit()
{
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        FailInvalid(path, "cannot write file");
    }
    committed = true;
}

COutputFile::COutputFile(const LObj::CUnicodeString& path) : target(path)
{
    const int descriptor = target.TakeDescriptor();
    file = fdopen(descriptor, "wb");
    // A failed fdopen leaves the descriptor open and ours to close; after success it belongs to
    // the FILE.
    if (file == nullptr) {
        close(descriptor);
        FailInvalid(path, "cannot create file");
    }
}

// The file is still open here only if Commit did not run. The target member is destroyed after
// this body, so the file is closed before it is unlinked.
COutputFile::~COutputFile()
{
    if (file != nullptr) {
        std::fclose(file);
    }
}

void COutputFile::Commit()
{
    // ferror recalls earlier write errors, fflush hands the buffer to the system and fsync puts it
    // on the disk, all before the rename makes the file visible under its final name.
    const bool failed = std::ferror(file) != 0 || std::fflush(file) != 0 || fsync(fileno(file)) != 0;
    const bool closeFailed = std::fclose(file) != 0;
    // fclose releases the FILE even when it fails, so the pointer is cleared before the check
    // below can throw; otherwise the destructor would close it twice.
    file = nullptr;
    if (failed || closeFailed) {
        FailInvalid(target.Path(), "cannot write file");
    }
    target.Commit();
}

int ResolutionToDpi(double value, int unit)
{
    // For example 11811 dots per metre times 0.0254 is 299.9994, which rounds to 300. An unknown
    // unit gives 0 and so the default; the negated comparisons below also catch NaN.
    const double perInch = unit == 1 ? 1.0 : (unit == 2 ? 2.54 : (unit == 3 ? 0.0254 : 0.0));
    const double dpi = value * perInch;
    // No unit, or a value no scanner gives, keeps the default.
    if (!(dpi >= 0.5) || !(dpi <= 1000000.0)) {
        return kDefaultResolution;
    }
    return static_cast<int>(std::lround(dpi));
}

} // namespace ImageFile
} // namespace Image
