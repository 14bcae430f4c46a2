/*
 * Presents the simulated journal to a host through the USBXpress calls. A request written with
 * SI_Write goes to the SimulatedJournal; its reply, passed through the request's faults by
 * AnswerOnTheWire, is queued as a Chunk with a ready time on the shared clock. SI_Read and
 * SI_CheckRXQueue hand out only chunks whose time has come, in queue order. Presence lives in
 * m_unplugged and m_replugAt: an unplug clears the queue, closes the handle and raises
 * m_generation, so the next open gets a new handle value. The journal is listed after the other
 * devices, so its index equals their count. Reads, writes and flushes need the handle returned by
 * SI_Open.
 */
#include "SimulatedUsb.h"

#include "AnswerFaults.h"

#include <algorithm>
#include <cstring>

namespace {

// Journal handles are this value plus the replug generation. Other devices' handles lie below it,
// and that is how SI_Write tells them apart.
constexpr SI_HANDLE HandleBase = 0x5100;

} // namespace

SimulatedUsb::SimulatedUsb(const SimulatorOptions &options, std::shared_ptr<SimClock> clock)
    : m_options(options)
    , m_clock(clock ? std::move(clock) : std::make_shared<SteadyClock>())
    , m_journal(options.seed, options.deviceType, options.documents)
    , m_random(options.faults.randomSeed)
{
    // setAlteredDocument also drops any documents the journal had already made, so the altered one
    // is made afresh.
    m_journal.setEraseTimeUs(options.eraseTimeUs);
    m_journal.setAlteredDocument(options.alteredDocument);
}

// ---- Presence -----------------------------------------------------------------

bool SimulatedUsb::plugged()
{
    // A timed unplug ends lazily: the first presence check at or after m_replugAt plugs the device
    // back in. With -1, only plugIn() does.
    if (m_unplugged && m_replugAt >= 0 && m_clock->nowUs() >= m_replugAt)
        plugIn();
    return !m_unplugged;
}

void SimulatedUsb::unplug(qint64 durationUs)
{
    m_unplugged = true;
    // With a negative duration there is no automatic replug. Otherwise, at clock 2,000,000 µs, a
    // duration of 500,000 brings the device back at 2,500,000.
    m_replugAt = durationUs < 0 ? -1 : m_clock->nowUs() + durationUs;
    // Pending answers are lost with the device, and the handle closes, so the host has to open it
    // again.
    m_rx.clear();
    m_openHandle = 0;
    // The reopen then gets a handle different from any handed out before this unplug.
    ++m_generation;
}

void SimulatedUsb::plugIn()
{
    m_unplugged = false;
    m_replugAt = -1;
}

quint32 SimulatedUsb::listedCount()
{
    // Other devices stay listed while the journal is unplugged; only the journal drops out of the
    // count.
    return quint32(m_options.otherDevices.size()) + (plugged() ? 1 : 0);
}

bool SimulatedUsb::validHandle(SI_HANDLE h)
{
    // Zero never passes. An unplug has already zeroed m_openHandle, so every handle from before it
    // fails here.
    return plugged() && h != 0 && h == m_openHandle;
}

// ---- USBXpress ----------------------------------------------------------------

SI_STATUS SimulatedUsb::SI_GetNumDevices(quint32 *lpdwNumDevices)
{
    if (!lpdwNumDevices)
        return SI_INVALID_PARAMETER;
    *lpdwNumDevices = listedCount();
    return SI_SUCCESS;
}

SI_STATUS SimulatedUsb::SI_GetProductString(quint32 dwDeviceNum, char *deviceString, quint8 dwFlags)
{
    // Any index at or past the listed count fails. While unplugged, this includes the journal's
    // own index.
    if (!deviceString || dwDeviceNum >= listedCount())
        return SI_DEVICE_NOT_FOUND;
    // Other devices take indexes 0 to n-1, with their strings from the options; the journal is
    // index n.
    const bool journal = int(dwDeviceNum) == journalIndex();
    QByteArray text;
    switch (dwFlags) {
    case SI_RETURN_SERIAL_NUMBER:
        text = journal ? QByteArray(JournalDeviceString) : m_options.otherDevices[int(dwDeviceNum)].toLatin1();
        break;
    case SI_RETURN_DESCRIPTION:
        text = journal ? QByteArray("USBXpress Device") : QByteArray("Other USBXpress Device");
        break;
    case SI_RETURN_LINK_NAME:
        text = "sim:" + QByteArray::number(dwDeviceNum);
        break;
    case SI_RETURN_VID:
        text = "10C4";
        break;
    case SI_RETURN_PID:
        text = "EA61";
        break;
    default:
        return SI_INVALID_PARAMETER;
    }
    CopyDeviceString(text, deviceString);
    return SI_SUCCESS;
}

SI_STATUS SimulatedUsb::SI_Open(quint32 dwDevice, SI_HANDLE *cyHandle)
{
    if (!cyHandle)
        return SI_INVALID_PARAMETER;
    if (dwDevice >= listedCount())
        return SI_DEVICE_NOT_FOUND;
    // A non-journal device keeps no open state. It can be opened any number of times and gets a
    // fixed handle below HandleBase: device 0 gets HandleBase - 1, device 1 gets HandleBase - 2.
    if (int(dwDevice) != journalIndex()) {
        // Another program's device: it opens, but it will never answer the
        // journal's requests.
        *cyHandle = HandleBase - 1 - dwDevice;
        return SI_SUCCESS;
    }
    // Only one journal handle exists at a time. A second open before SI_Close fails, as an open
    // does under setOpenFails.
    if (m_openFails || m_openHandle != 0)
        return SI_DEVICE_IO_FAILED;
    ++m_openCount;
    // After two unplugs, for example, the handle is HandleBase + 2.
    m_openHandle = HandleBase + m_generation;
    // Bytes the host had are dropped on open. Chunks marked survivesReopen stay queued and are
    // read after the reopen.
    dropHostBytes();
    *cyHandle = m_openHandle;
    return SI_SUCCESS;
}

SI_STATUS SimulatedUsb::SI_Close(SI_HANDLE cyHandle)
{
    if (cyHandle == 0)
        return SI_INVALID_HANDLE;
    // Closing another device's handle, or a stale one, counts as a close but changes nothing else.
    if (cyHandle == m_openHandle) {
        m_openHandle = 0;
        dropHostBytes();
    }
    ++m_closeCount;
    return SI_SUCCESS;
}

void SimulatedUsb::dropHostBytes()
{
    std::erase_if(m_rx, [](const Chunk &c) { return !c.survivesReopen; });
}

SI_STATUS SimulatedUsb::SI_SetTimeouts(quint32 dwReadTimeout, quint32 dwWriteTimeout)
{
    Q_UNUSED(dwWriteTimeout); // writes complete at once here
    m_readTimeoutMs = dwReadTimeout;
    return SI_SUCCESS;
}

SI_STATUS SimulatedUsb::SI_FlushBuffers(SI_HANDLE cyHandle, quint8 FlushTransmit, quint8 FlushReceive)
{
    Q_UNUSED(FlushTransmit);
    if (!validHandle(cyHandle))
        return SI_INVALID_HANDLE;
    // The count goes up even when FlushReceive is zero, so tests see every flush call.
    ++m_flushCount;
    if (FlushReceive) {
        // Only what has already arrived is thrown away; an answer still on
        // its way comes in later, as it would on the wire.
        const qint64 now = m_clock->nowUs();
        std::erase_if(m_rx, [now](const Chunk &c) { return c.readyAt <= now; });
    }
    return SI_SUCCESS;
}

quint32 SimulatedUsb::readyBytes(qint64 now) const
{
    // Chunks sit in the order of their writes. The sum stops at the first chunk not yet ready, so
    // bytes behind it are not counted even if their own time has passed.
    quint32 n = 0;
    for (const Chunk &c : m_rx) {
        if (c.readyAt > now)
            break;
        n += quint32(c.bytes.size());
    }
    return n;
}

SI_STATUS SimulatedUsb::SI_CheckRXQueue(SI_HANDLE cyHandle, quint32 *lpdwNumBytesInQueue, quint32 *lpdwQueueStatus)
{
    if (!lpdwNumBytesInQueue || !lpdwQueueStatus)
        return SI_INVALID_PARAMETER;
    if (!validHandle(cyHandle))
        return SI_INVALID_HANDLE;
    *lpdwNumBytesInQueue = readyBytes(m_clock->nowUs());
    *lpdwQueueStatus = *lpdwNumBytesInQueue > 0 ? SI_RX_READY : SI_RX_EMPTY;
    return SI_SUCCESS;
}

SI_STATUS SimulatedUsb::SI_Read(SI_HANDLE cyHandle, void *lpBuffer, quint32 dwBytesToRead, quint32 *lpdwBytesReturned)
{
    if (!lpBuffer || !lpdwBytesReturned)
        return SI_INVALID_PARAMETER;
    *lpdwBytesReturned = 0;
    if (!validHandle(cyHandle))
        return SI_INVALID_HANDLE;

    // Wait, up to the read time-out, for the bytes asked for.
    const qint64 deadline = m_clock->nowUs() + qint64(m_readTimeoutMs) * 1000;
    for (;;) {
        const qint64 now = m_clock->nowUs();
        if (readyBytes(now) >= dwBytesToRead || now >= deadline)
            break;
        // The loop sleeps to the first chunk not yet ready, or to the deadline if none is pending,
        // and then checks again.
        qint64 next = deadline;
        for (const Chunk &c : m_rx) {
            if (c.readyAt > now) {
                next = std::min(next, c.readyAt);
                break;
            }
        }
        m_clock->sleepUntilUs(next);
        // An unplug seen after the sleep ends the read with no bytes.
        if (!plugged())
            return SI_DEVICE_NOT_FOUND;
    }

    auto *out = static_cast<char *>(lpBuffer);
    const qint64 now = m_clock->nowUs();
    quint32 got = 0;
    // Bytes are taken from the front chunk only, and copying stops at the first chunk whose time
    // has not come. A partial read leaves the rest queued for the next call.
    while (got < dwBytesToRead && !m_rx.empty() && m_rx.front().readyAt <= now) {
        Chunk &c = m_rx.front();
        // A chunk marked to fail is removed whole. The reported count is then 0, even if earlier
        // chunks were copied in this call.
        if (c.readFails) {
            m_rx.pop_front();
            *lpdwBytesReturned = 0;
            return SI_READ_ERROR;
        }
        // A chunk bigger than what is still wanted is split. With 255 bytes queued and 100 asked,
        // 100 are returned now and 155 stay at the front.
        const quint32 take = std::min<quint32>(dwBytesToRead - got, quint32(c.bytes.size()));
        std::memcpy(out + got, c.bytes.constData(), take);
        got += take;
        c.bytes.remove(0, take);
        if (c.bytes.isEmpty())
            m_rx.pop_front();
    }
    *lpdwBytesReturned = got;
    // If fewer bytes than asked arrived by the deadline, the result is a time-out, and
    // lpdwBytesReturned holds what was read.
    return got == dwBytesToRead ? SI_SUCCESS : SI_READ_TIMED_OUT;
}

std::vector<FaultPlan::Fault> SimulatedUsb::faultsFor(quint64 request)
{
    // Scripted faults for this request number come first. A random fault is added on top with
    // probability randomRate, drawn from the generator seeded by the plan.
    std::vector<FaultPlan::Fault> faults = m_options.faults.scriptedFor(request);
    const double rate = m_options.faults.randomRate;
    if (rate > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < rate) {
        using K = FaultPlan::Kind;
        // The kinds a random plan picks, as the table of kinds marks them.
        static const std::vector<K> Kinds = [] {
            std::vector<K> picked;
            for (const FaultPlan::KindRow &row : FaultPlan::kinds()) {
                if (row.random)
                    picked.push_back(row.kind);
            }
            return picked;
        }();
        FaultPlan::Fault f;
        f.request = request;
        // The same generator also feeds AnswerOnTheWire, so the random faults depend on the order
        // and number of requests.
        f.kind = Kinds[m_random() % Kinds.size()];
        // An ErrorFrame fault carries a status from 2 to 10, never 1, which would mark success.
        // Other kinds get a value from 1 to 32.
        f.value = f.kind == K::ErrorFrame ? int(2 + m_random() % 9) : int(1 + m_random() % 32);
        // Durations fall between 50,000 and 549,999 µs.
        f.durationUs = qint64(50'000 + m_random() % 500'000);
        faults.push_back(f);
    }
    return faults;
}

SI_STATUS SimulatedUsb::SI_Write(SI_HANDLE cyHandle, const void *lpBuffer, quint32 dwBytesToWrite,
                                 quint32 *lpdwBytesWritten)
{
    if (!lpBuffer || !lpdwBytesWritten)
        return SI_INVALID_PARAMETER;
    *lpdwBytesWritten = 0;
    // A nonzero handle that is not the journal's and lies below HandleBase belongs to another
    // device, which swallows the write. Stale journal handles are at or above HandleBase and fall
    // through to the check below.
    if (cyHandle != 0 && cyHandle != m_openHandle && cyHandle < HandleBase) {
        // Another device takes the bytes and says nothing.
        *lpdwBytesWritten = dwBytesToWrite;
        return SI_SUCCESS;
    }
    // A zero or stale journal handle reports the device as not found, not as an invalid handle.
    if (!validHandle(cyHandle))
        return SI_DEVICE_NOT_FOUND;

    // Requests are numbered from 1 in write order, across reopens; fault plans name requests by
    // this number.
    const quint64 number = ++m_requestCount;
    const QByteArray request(static_cast<const char *>(lpBuffer), qsizetype(dwBytesToWrite));
    if (m_options.recordRequests)
        m_requests.push_back(request);

    using K = FaultPlan::Kind;
    const std::vector<FaultPlan::Fault> faults = faultsFor(number);
    // The fault of a kind planned for this request, if any.
    auto fault = [&](K kind) -> const FaultPlan::Fault * {
        const auto it = std::find_if(faults.begin(), faults.end(), [kind](const auto &f) { return f.kind == kind; });
        return it == faults.end() ? nullptr : &*it;
    };

    // The write faults are checked in turn: unplug, then write failure, then short write. Each
    // ends the call before the journal sees the request, so no answer is queued.
    if (const FaultPlan::Fault *f = fault(K::Unplug)) {
        unplug(f->durationUs);
        return SI_DEVICE_NOT_FOUND;
    }
    if (fault(K::WriteFail))
        return SI_WRITE_ERROR;
    if (fault(K::ShortWrite)) {
        *lpdwBytesWritten = dwBytesToWrite > 0 ? dwBytesToWrite - 1 : 0;
        return SI_SUCCESS;
    }
    *lpdwBytesWritten = dwBytesToWrite;

    // The journal's reply, or its lack of one, goes through this request's faults, which decide
    // what reaches the wire and when. With nothing to send, the write still succeeds and nothing
    // becomes readable.
    const std::optional<WireAnswer> answer =
        AnswerOnTheWire(m_journal.handle(request), faults, m_options.faults.latencyUs, m_random);
    if (!answer)
        return SI_SUCCESS;
    Chunk c;
    // The chunk becomes readable delayUs after this write, on the simulated clock.
    c.readyAt = m_clock->nowUs() + answer->delayUs;
    c.bytes = answer->bytes;
    c.survivesReopen = answer->survivesReopen;
    // A ReadFail fault marks this answer's chunk, so the read that reaches it fails, not this
    // write.
    c.readFails = fault(K::ReadFail);
    m_rx.push_back(std::move(c));
    return SI_SUCCESS;
}
