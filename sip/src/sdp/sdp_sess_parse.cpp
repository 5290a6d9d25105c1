/*
 * Builds a session from SDP text. sdpSessNewFromText splits the text into lines, reads the version
 * from the first line and passes each later line to SessionParser. SessionParser ranks each line
 * letter so that lines must come in the session order "osiuepcbtzkam", and after an m= line in the
 * media order "icbka". A malformed or out-of-order line stops reading and keeps what was read so
 * far, while a line that fails to parse discards the whole session. Time and media descriptions
 * are added empty, fetched back from the session by index and then filled through that borrowed
 * pointer. sdpSessDup copies a session by printing it to text and parsing that text again.
 */
#include "cx/cx_log.h"
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_text.h"
#include "sdp/sdp_token.h"

#include <cstdlib>
#include <vector>

namespace {
// Place of each line letter in a session's order, and of each letter in a media description's; 0 for
// letters that have no place there.
int sessionRank(char letter) {
    // The rank is the position plus 1, so 'o' is 1 and 'm' is 13. 0 is left for letters not in the
    // order, such as a second 'v'.
    constexpr std::string_view order = "osiuepcbtzkam";
    size_t i = order.find(letter);
    return i == std::string_view::npos ? 0 : static_cast<int>(i) + 1;
}

// Ranks are i=1, c=2, b=3, k=4 and a=5. Session-only letters such as 's' or 't' get 0, so once an
// m= line has been read, such a line ends reading.
int mediaRank(char letter) {
    constexpr std::string_view order = "icbka";
    size_t i = order.find(letter);
    return i == std::string_view::npos ? 0 : static_cast<int>(i) + 1;
}

// Letters that may follow themselves. A media description has room for one b= line, but peers send
// several ("b=AS:64" then "b=TIAS:64000"): the first that fits is kept, the others left out.
bool repeatsInSession(char letter) {
    return std::string_view("epbtam").find(letter) != std::string_view::npos;
}
// i= and k= appear at most once per media description; c=, b= and a= may repeat.
bool repeatsInMedia(char letter) {
    return std::string_view("cba").find(letter) != std::string_view::npos;
}

// Next reads on. Stop ends reading and keeps the session. Fail makes sdpSessNewFromText free the
// session and return null.
enum class Step { Next, Stop, Fail };

class SessionParser {
  public:
    explicit SessionParser(SdpSess* s) : s_(s) {}

    // Takes one line after the v= line.
    Step line(std::string_view line) {
        // Only "x=..." lines have a letter, so an empty line or a line without '=' in second place
        // stops reading.
        char letter = (line.size() >= 2 && line[1] == '=') ? line[0] : '\0';
        if (letter == '\0') return Step::Stop;
        // Inside a media description, every line other than m= is checked against the media order.
        // An m= line falls through to the session rank, where 'm' may repeat and so opens the next
        // media description.
        if (msess_ && letter != 'm') return mediaLine(letter, line);
        if (tsess_ && letter == 'r') return repeatLine(line);
        int rank = sessionRank(letter);
        // For example, after "c=" (rank 7) an "i=" (rank 3) stops reading, and a second "s=" stops
        // because 's' cannot repeat.
        if (rank == 0 || rank < rank_ || (rank == rank_ && !repeatsInSession(letter))) return Step::Stop;
        rank_ = rank;
        tsess_ = nullptr;
        return sessionLine(letter, line);
    }

  private:
    static Step done(int rc) { return rc == 0 ? Step::Next : Step::Fail; }

    Step sessionLine(char letter, std::string_view line) {
        switch (letter) {
        case 'o':
            return record<SdpTo>(line, sdpToParseView,
                                 [this](const SdpTo& r) { return sdpSessSetTo(s_, &r); });
        case 's':
            return text(line, letter, [this](const char* t) { return sdpSessSetTs(s_, t); });
        case 'i':
            return text(line, letter, [this](const char* t) { return sdpSessSetTi(s_, t); });
        case 'u':
            return text(line, letter, [this](const char* t) { return sdpSessSetTu(s_, t); });
        case 'e':
            return text(line, letter,
                        [this](const char* t) { return sdpSessAddTeAt(s_, t, sdpSessGetTeSize(s_)); });
        case 'p':
            return text(line, letter,
                        [this](const char* t) { return sdpSessAddTpAt(s_, t, sdpSessGetTpSize(s_)); });
        case 'c':
            return record<SdpTc>(line, sdpTcParseView,
                                 [this](const SdpTc& r) { return sdpSessSetTc(s_, &r); });
        case 'b':
            // A well-formed b= line with an unknown modifier is skipped instead of failing the
            // parse.
            if (sdpTbIsForeign(line)) return Step::Next;
            return record<SdpTb>(line, sdpTbParseView, [this](const SdpTb& r) {
                return sdpSessAddTbAt(s_, &r, sdpSessGetTbSize(s_));
            });
        case 't':
            return timeLine(line);
        case 'z':
            return record<SdpTz>(line, sdpTzParseView,
                                 [this](const SdpTz& r) { return sdpSessSetTz(s_, &r); });
        case 'k':
            return record<SdpTk>(line, sdpTkParseView,
                                 [this](const SdpTk& r) { return sdpSessSetTk(s_, &r); });
        case 'a':
            return attribute(line,
                             [this](const SdpTa& r) { return sdpSessAddTaAt(s_, &r, sdpSessGetTaSize(s_)); });
        default:
            // Every ranked letter except 'm' has its own case, so only m= lines reach this point.
            return mediaStart(line);
        }
    }

    // A new description is added to the session (which stores a copy) and then filled in place.
    Step timeLine(std::string_view line) {
        // The t= line is parsed before anything is added, so a bad line leaves no empty time
        // description behind.
        SdpTt tt;
        int rc = sdpTtParseView(line, &tt);
        if (rc != 0) return Step::Fail;
        SdpTsess* fresh = sdpTsessNew();
        rc = fresh ? sdpSessAddTsessAt(s_, fresh, sdpSessGetTsessSize(s_)) : -1;
        // The session keeps its own duplicate, so the local empty description is freed whether or
        // not the add succeeded.
        sdpTsessFree(fresh);
        if (rc != 0) return Step::Fail;
        // The description was appended at the end, so the last index finds it. Later r= lines are
        // added to this stored copy.
        tsess_ = sdpSessGetTsessAt(s_, sdpSessGetTsessSize(s_) - 1);
        return done(sdpTsessSetTt(tsess_, &tt));
    }

    Step repeatLine(std::string_view line) {
        return record<SdpTr>(line, sdpTrParseView, [this](const SdpTr& r) {
            return sdpTsessAddTrAt(tsess_, &r, sdpTsessGetTrSize(tsess_));
        });
    }

    Step mediaStart(std::string_view line) {
        SdpTm tm;
        int rc = sdpTmParseView(line, &tm);
        if (rc != 0) return Step::Fail;
        SdpMsess* fresh = sdpMsessNew();
        rc = fresh ? sdpSessAddMsessAt(s_, fresh, sdpSessGetMsessSize(s_)) : -1;
        sdpMsessFree(fresh);
        if (rc != 0) return Step::Fail;
        msess_ = sdpSessGetMsessAt(s_, sdpSessGetMsessSize(s_) - 1);
        // Each media description starts its own order, so an i= line is allowed again after the
        // new m= line.
        mediaRank_ = 0;
        return done(sdpMsessSetTm(msess_, &tm));
    }

    Step mediaLine(char letter, std::string_view line) {
        int rank = mediaRank(letter);
        if (rank == 0 || rank < mediaRank_ || (rank == mediaRank_ && !repeatsInMedia(letter)))
            return Step::Stop;
        mediaRank_ = rank;
        SdpMsess* m = msess_;
        switch (letter) {
        case 'i':
            return text(line, letter, [m](const char* t) { return sdpMsessSetTi(m, t); });
        case 'c':
            return record<SdpTc>(line, sdpTcParseView, [m](const SdpTc& r) {
                return sdpMsessAddTcAt(m, &r, sdpMsessGetTcSize(m));
            });
        case 'b':
            // A media description holds only one bandwidth, so once one is stored every later b=
            // line is skipped.
            if (m->bandwidth || sdpTbIsForeign(line)) return Step::Next;
            return record<SdpTb>(line, sdpTbParseView, [m](const SdpTb& r) { return sdpMsessSetTb(m, &r); });
        case 'k':
            return record<SdpTk>(line, sdpTkParseView, [m](const SdpTk& r) { return sdpMsessSetTk(m, &r); });
        default:
            return attribute(line,
                             [m](const SdpTa& r) { return sdpMsessAddTaAt(m, &r, sdpMsessGetTaSize(m)); });
        }
    }

    template <typename Record, typename Store>
    static Step record(std::string_view line, int (*parse)(std::string_view, Record*), Store store) {
        Record r;
        if (parse(line, &r) != 0) return Step::Fail;
        return done(store(r));
    }

    template <typename Store>
    static Step text(std::string_view line, char letter, Store store) {
        std::string value;
        if (sdpTextLineParse(line, letter, &value) != 0) return Step::Fail;
        return done(store(value.c_str()));
    }

    // An attribute whose name or value is longer than its record is left out.
    template <typename Store>
    static Step attribute(std::string_view line, Store store) {
        SdpTa r;
        int rc = sdpTaParseView(line, &r);
        // -1 means the name or value did not fit its record field. Such an attribute is skipped;
        // any other error fails the parse.
        if (rc == -1) return Step::Next;
        if (rc != 0) return Step::Fail;
        return done(store(r));
    }

    SdpSess* s_;
    int rank_ = 0;
    SdpTsess* tsess_ = nullptr; // the time description that r= lines go to
    SdpMsess* msess_ = nullptr; // the media description being read
    int mediaRank_ = 0;
};

// Needs "v=" followed by a decimal no larger than UINT16_MAX: "v=0" gives 0, and "v=70000" is
// rejected.
bool parseVersion(std::string_view line, uint16_t* version) {
    SdpTokens t(line);
    std::string_view word;
    uint64_t value = 0;
    if (!t.takePrefix('v') || !t.takeWord(&word) || !sdpDecimal(word, UINT16_MAX, &value)) return false;
    *version = static_cast<uint16_t>(value);
    return true;
}
} // namespace

SdpSess* sdpSessNewFromText(const char* text) {
    // Null or empty text returns null before any splitting, so lines[0] is only read for non-empty
    // text.
    if (!text || !*text) return nullptr;
    std::vector<std::string_view> lines = sdpSplitLines(text);
    uint16_t version = 0;
    if (!parseVersion(lines[0], &version)) {
        cxLogPrintf(1, "<sdpSessNewFromText()>:\"v=\" error.\n");
        return nullptr;
    }
    SdpSess* s = sdpSessNew();
    if (!s) return nullptr;
    sdpSessSetTv(s, version);
    SessionParser parser(s);
    for (size_t i = 1; i < lines.size(); ++i) {
        Step step = parser.line(lines[i]);
        // Stop keeps the session parsed so far, so trailing lines that are unknown or out of order
        // are ignored.
        if (step == Step::Stop) break;
        if (step == Step::Fail) {
            sdpSessFree(s);
            return nullptr;
        }
    }
    return s;
}

SdpSess* sdpSessDup(const SdpSess* session) {
    // The text is printed into 512 bytes first. If that is too small, the buffer is resized to the
    // size the first call reported and the text is printed again.
    std::vector<char> buffer(512);
    int size = static_cast<int>(buffer.size());
    int rc = sdpSess2Str(session, buffer.data(), &size);
    if (rc == SDP_ERR_BUF_SMALL) {
        buffer.resize(static_cast<size_t>(size));
        rc = sdpSess2Str(session, buffer.data(), &size);
    }
    if (rc != 0) {
        cxLogPrintf(1, "<sdpSessDup()>:sdpSess2Str() error.\n");
        return nullptr;
    }
    // The copy holds only what the printer writes and the parser reads back, so fields that do not
    // survive this round trip are lost.
    SdpSess* copy = sdpSessNewFromText(buffer.data());
    if (!copy) cxLogPrintf(1, "<sdpSessDup()>:sdpSessNewFromText() error.\n");
    return copy;
}
