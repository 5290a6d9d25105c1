/*
 * Turns the program's arguments into a HeadlessOptions record and supplies the --help text.
 * parseHeadlessOptions walks the arguments once, splits the "--name=value" forms and dispatches on
 * each name. The numeric and audio values go through the two local readers, which check the whole
 * text and write straight into the record. The first bad argument stops the walk with a one-line
 * reason, and a repeated option overwrites the earlier value.
 */
#include "app/headless/headless_options.h"

#include <charconv>

namespace {

// Accepts only a whole decimal integer inside [low, high]. from_chars stops at the first
// non-digit, so "5s" leaves ptr short of end and fails, as do " 5", "+5" and any value beyond
// int's range. For --port, "65535" passes and "0" fails the range check.
bool readInt(const std::string& text, int low, int high, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() && value >= low && value <= high;
}

// Example: "file:in.wav,out.wav" gives audioIn "in.wav" and audioOut "out.wav". "file:in.wav"
// leaves audioOut empty, and "file:,out.wav" leaves audioIn empty. Only the first comma splits, so
// "file:a,b,c" writes to "b,c".
bool readAudio(const std::string& value, HeadlessOptions& options) {
    if (value == "null") {
        options.audio = AudioChoice::Null;
        return true;
    }
    if (value == "default") {
        options.audio = AudioChoice::Default;
        return true;
    }
    if (value.rfind("file:", 0) != 0) return false;
    std::string files = value.substr(5);
    size_t comma = files.find(',');
    options.audio = AudioChoice::File;
    options.audioIn = files.substr(0, comma);
    options.audioOut = comma == std::string::npos ? std::string() : files.substr(comma + 1);
    // "file:" with nothing after it names neither file and is refused, even though audio has
    // already been set to File by then.
    return !options.audioIn.empty() || !options.audioOut.empty();
}

} // namespace

bool parseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& options, std::string& error) {
    // i can also be advanced inside needValue, which then consumes the following argument as the
    // current option's value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        size_t eq = arg.find('=');
        // Only arguments starting with "--" can carry an attached value. "-h=1" keeps its whole
        // text as the name and falls into the unknown-option branch.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // In the separate form, the next argument is taken whatever it looks like. "--config
        // --port" therefore uses "--port" as the settings path.
        auto needValue = [&]() {
            if (hasValue) return true;
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        auto noValue = [&]() {
            if (hasValue) error = "option " + name + " takes no value";
            return !hasValue;
        };

        if (name == "--headless") {
            if (!noValue()) return false;
            options.headless = true;
        } else if (name == "--help" || name == "-h") {
            if (!noValue()) return false;
            options.help = true;
        } else if (name == "--version") {
            if (!noValue()) return false;
            options.version = true;
        } else if (name == "--stay") {
            if (!noValue()) return false;
            options.stay = true;
        } else if (name == "--auto-answer") {
            // --auto-answer alone means answer at once. Its delay can only be attached, as in
            // "--auto-answer=5". A separate "5" would be read as the next option and refused as
            // unknown.
            options.autoAnswerSeconds = 0;
            if (hasValue && !readInt(value, 0, 3600, options.autoAnswerSeconds)) {
                error = "bad --auto-answer delay \"" + value + "\" (seconds, 0 to 3600)";
                return false;
            }
        } else if (name == "--config") {
            if (!needValue()) return false;
            options.configPath = value;
        } else if (name == "--audio") {
            if (!needValue()) return false;
            if (!readAudio(value, options)) {
                error = "bad --audio \"" + value + "\" (null, default or file:IN.wav[,OUT.wav])";
                return false;
            }
        } else if (name == "--local-ip") {
            if (!needValue()) return false;
            options.localIp = value;
        } else if (name == "--port") {
            if (!needValue()) return false;
            if (!readInt(value, 1, 65535, options.port)) {
                error = "bad --port \"" + value + "\" (1 to 65535)";
                return false;
            }
        } else if (name == "--sound-dir") {
            if (!needValue()) return false;
            options.soundDir = value;
        } else if (name == "--log") {
            if (!needValue()) return false;
            options.logFile = value;
            // The transport keeps the trace file's path in a field of 64 bytes.
            if (value.size() > 63) {
                error = "the --log path is longer than 63 characters";
                return false;
            }
        } else {
            error = "unknown option \"" + arg + "\" (try --help)";
            return false;
        }
        // A text option whose value passed needValue can still be empty, as with "--config=" or an
        // empty following argument. --audio and --port need no check here because their readers
        // already refuse empty text.
        if ((name == "--config" || name == "--local-ip" || name == "--sound-dir" || name == "--log") &&
            value.empty()) {
            error = "option " + name + " needs a value";
            return false;
        }
    }
    return true;
}

std::string headlessUsage() {
    return "usage: dorvex [--headless] [options]\n"
           "  --headless              run without a window, driven from standard input\n"
           "  --config FILE           settings file (default: the per-user one)\n"
           "  --audio null|default|file:IN.wav[,OUT.wav]\n"
           "                          sound device for calls (default: the sound card)\n"
           "  --auto-answer[=SECONDS] answer incoming calls, after SECONDS (default 0)\n"
           "  --local-ip ADDR         local address to use instead of the settings' one\n"
           "  --port N                SIP port instead of the settings' one\n"
           "  --sound-dir DIR         folder of the phone's sounds\n"
           "  --log FILE              trace log file\n"
           "  --stay                  keep running at the end of standard input\n"
           "  --help, --version\n"
           "Passwords are never given here: they live in the settings file, protected.\n"
           "Commands on standard input: type help.\n";
}
