#pragma once

#include "protocol/ExchangeState.h"
#include "protocol/IdentityDisplay.h"
#include "protocol/Packets.h"
#include "protocol/TickTimer.h"
#include "protocol/UserPort.h"
#include "ReaderOptions.h"

#include <cstdio>
#include <optional>

class ReadArchive;
struct RequestListState;
struct SearchState;
struct JsonSummary;
class SIUSBXP;

// The headless reader's work once its arguments are known: find the journal,
// ask for its identity through the exchange engine, then print it or run the
// search, exactly as the window's search does.
class HeadlessReader
{
public:
    enum ExitStatus {
        ExitDone = 0,
        ExitNoDevice = 1,
        ExitBadArguments = 2,
        ExitSearchFailed = 3,
        ExitNothingRead = 4,
        ExitCancelled = 130
    };

    // How long the identity may take before the reader gives up; the engine
    // ends each of its tries well before (a second each, three tries).
    static constexpr int IdentityWaitLimitMs = 10000;

    // archive: where the read's documents land; none reads without one.
    HeadlessReader(SIUSBXP &usb, const ReaderOptions &options, UserPort port, FILE *out,
                   ReadArchive *archive = nullptr);

    // sleepBetweenTicks: false runs the ticks back to back (tests).
    int run(bool sleepBetweenTicks = true);

private:
    // What a run talks to the device with.
    struct Link
    {
        ExchangeState state;
        CommandQueue commands;
        AnswerRecords records;
        ManualTickTimer readTimer;
    };
    // How a run ended, before standard output's last flush.
    struct Ending
    {
        int status = ExitDone;
        int outputError = 0;     // errno of a failed write to standard output
        bool outputSaid = false; // that failure was reported already
    };

    // The steps of a run, in their order.
    // Asks the journal's identity through the exchange engine and ticks
    // until it comes, fails or the limit is up; true when it came.
    bool waitForIdentity(Link &link, bool sleepBetweenTicks);
    void pauseUntilNextTick(const ExchangeState &state);
    // The identity as text; none when --info cannot show it.
    std::optional<IdentityTexts> identityOf(const AnswerRecords &records);
    // port: the user, as the search speaks to it.
    Ending search(Link &link, const IdentityTexts &identity, const UserPort &port);
    void writeJson(const SearchState &searchState, const RequestListState &requests, const JsonSummary &summary,
                   Ending &ending);
    int finish(Ending ending, const AnswerRecords &records);
    void nameUntoldErrorCode(const AnswerRecords &records);

    SIUSBXP &m_usb;
    const ReaderOptions &m_options;
    UserPort m_port;
    FILE *m_out;
    ReadArchive *m_archive;
};
