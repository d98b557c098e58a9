// The command-line host: loads the module beside it and lists its names, describes image files, runs a
// registered transformer on an image file, and tells what each name is and takes.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include "commands.h"
#include "valueparser.h"
#include "help.h"

namespace {

// Turns the command line into one of the host's commands and an exit code. The form of the
// arguments is checked before the module is loaded, so a command line that does not fit returns 2
// with the usage text, while a failure of the work itself arrives in main as an exception and
// returns 1 with one line. The parse functions fill one CRunRequest, which main hands on to the
// command, and they report through a message instead of printing. General help is answered without
// loading anything.
const char usage[] =
    "usage: tessel list [--names]\n"
    "       tessel info IN\n"
    "       tessel run NAME [--params CLASS] [--set FIELD=VALUE]... [--meta KEY=INTEGER]... IN OUT\n"
    "       tessel split [--set FIELD=VALUE]... IN\n"
    "       tessel help [NAME]\n";

// One line whatever the text: a library's message over several lines is joined with spaces.
int Fail(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        const bool breaks = c == '\n' || c == '\r';
        if (!breaks) {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            // A run of breaks gives one space, and breaks at the start give none: "a\r\nb\n"
            // becomes "a b ", and the loop below trims it to "a b".
            line += ' ';
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    std::fprintf(stderr, "tessel: %s\n", line.c_str());
    return 1;
}

// Returns 2 where Fail returns 1, so that a script can tell a wrong command line from work that
// failed.
int Usage(const std::string& text)
{
    std::fprintf(stderr, "tessel: %s\n%s", text.c_str(), usage);
    return 2;
}

// The FIELD=VALUE of a --set; false with a message when it is not of that form.
bool AddField(const std::string& value, Host::CRunRequest& request, std::string& message)
{
    // The first '=' divides, so "A=b=c" is the field "A" with the value "b=c". An empty value, as
    // in "A=", is accepted, but an empty field name is not. Repeated fields are all kept, in the
    // order given.
    const size_t equals = value.find('=');
    if (equals == std::string::npos || equals == 0) {
        message = "--set takes FIELD=VALUE, not \"" + value + "\"";
        return false;
    }
    request.Fields.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    return true;
}

// Reads the arguments of "run"; false with a message when they do not fit.
bool ParseRun(const std::vector<std::string>& args, Host::CRunRequest& request, std::string& message)
{
    std::vector<std::string> positional;
    // Options and positional arguments may come in any order; the positional ones are gathered and
    // counted after the loop.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--params" || arg == "--set" || arg == "--meta") {
            // Has to come before the ++i below, which would otherwise step past the last argument.
            // The value is taken whatever it looks like, even when it begins with "--".
            if (i + 1 == args.size()) {
                message = arg + " needs a value";
                return false;
            }
            const std::string& value = args[++i];
            if (arg == "--params") {
                // A later --params replaces an earlier one, whereas --set and --meta add up.
                request.ParamsClass = value;
                continue;
            }
            const size_t equals = value.find('=');
            if (arg == "--meta") {
                // The tests on equals must run before the parse: for a value without '=', npos + 1
                // wraps to 0, and a plain "5" would be read as its own number.
                int64_t number = 0;
                if (equals == std::string::npos || equals == 0
                    || !Host::ParseInteger(value.substr(equals + 1), INT64_MIN, INT64_MAX, number)) {
                    message = "--meta takes KEY=INTEGER, not \"" + value + "\"";
                    return false;
                }
                request.Metadata.emplace_back(value.substr(0, equals), number);
                continue;
            }
            if (!AddField(value, request, message)) {
                return false;
            }
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            // Only arguments longer than "--" get here; a lone "--" or a single dash, as in "-x",
            // counts as positional.
            message = "unknown option \"" + arg + "\"";
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 3) {
        message = "run takes NAME, IN and OUT";
        return false;
    }
    request.Transformer = positional[0];
    request.Input = positional[1];
    request.Output = positional[2];
    return true;
}

// Reads the arguments of "split": fields and one input.
bool ParseSplit(const std::vector<std::string>& args, Host::CRunRequest& request, std::string& message)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--set") {
            if (i + 1 == args.size()) {
                message = "--set needs a value";
                return false;
            }
            if (!AddField(args[++i], request, message)) {
                return false;
            }
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            message = "unknown option \"" + arg + "\"";
            return false;
        } else if (!request.Input.empty()) {
            // Input doubles as the mark that a positional argument was already seen, so the
            // request must come in with it empty.
            message = "split takes one IN";
            return false;
        } else {
            request.Input = arg;
        }
    }
    if (request.Input.empty()) {
        message = "split takes IN";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return Usage("no command");
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    Host::CRunRequest request;
    if (command == "--help" || (command == "help" && rest.empty())) {
        // Can only be true for "--help": "help" with a name does not enter this branch and is
        // handled after the module is loaded.
        if (args.size() != 1) {
            return Usage("--help takes no arguments");
        }
        std::fputs(Host::UsageHelp().c_str(), stdout);
        return 0;
    }
    if (command == "list") {
        if (!rest.empty() && (rest.size() != 1 || rest[0] != "--names")) {
            return Usage("list takes only --names");
        }
    } else if (command == "help") {
        if (rest.size() != 1) {
            return Usage("help takes one NAME");
        }
    } else if (command == "info") {
        if (rest.size() != 1) {
            return Usage("info takes IN");
        }
    } else if (command == "run") {
        std::string message;
        if (!ParseRun(rest, request, message)) {
            return Usage(message);
        }
    } else if (command == "split") {
        std::string message;
        if (!ParseSplit(rest, request, message)) {
            return Usage(message);
        }
    } else {
        return Usage("unknown command \"" + command + "\"");
    }

    // Past a file-size limit a write fails and the save is refused, rather than the process being killed mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
    // The host is built inside the try so that a library that does not load is also reported by
    // Fail. Its destructor unloads the libraries when the block is left, so whatever a command
    // makes from them has to be released by then.
    try {
        Host::CModuleHost host;
        if (command == "list") {
            // By now rest is either empty or the single "--names", so its being non-empty is the
            // flag.
            Host::ListNames(host, !rest.empty());
        } else if (command == "help") {
            std::fputs(Host::NameHelp(rest[0]).c_str(), stdout);
        } else if (command == "info") {
            Host::DescribeImage(rest[0]);
        } else if (command == "split") {
            Host::SplitPages(request);
        } else {
            // Reached for "run" alone, because the checks above turned unknown commands away. A
            // new command needs a branch in both chains, or it would end up here.
            Host::RunTransformer(request);
        }
    } catch (const std::bad_alloc&) {
        // Must stand before the handler of std::exception, the base class of bad_alloc, which
        // would otherwise catch it.
        return Fail("out of memory");
    } catch (const std::exception& error) {
        // Internal errors read "internal error (file, line)", checks their name and parameters.
        return Fail(error.what());
    }
    return 0;
}
