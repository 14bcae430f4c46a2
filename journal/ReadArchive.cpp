#include "ReadArchive.h"

#include "protocol/IdentityDisplay.h"
#include "protocol/Packets.h"

ArchivedJournal ArchivedJournalOf(const data_132 &identity, int lineWidth)
{
    ArchivedJournal j;
    j.fiscalMemory = FiscalMemoryText(identity);
    j.lineWidth = lineWidth;
    try {
        const IdentityTexts t = IdentityDisplay(identity);
        j.client = t.clientNumber;
        j.initDate = t.initDate;
        j.initTime = t.initTime;
    } catch (const std::exception &) {
        // A date word that names no day: the words themselves tell journals apart.
        j.initDate = QString::number(identity.init_date);
        j.initTime = QString::number(identity.init_time);
    }
    return j;
}
