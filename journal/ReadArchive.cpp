#include "ReadArchive.h"

#include "protocol/Codecs.h"
#include "protocol/IdentityDisplay.h"
#include "protocol/Packets.h"

ArchivedJournal ArchivedJournalOf(const data_132 &identity, int lineWidth)
{
    ArchivedJournal j;
    j.fiscalMemory = FiscalMemoryText(identity);
    j.lineWidth = lineWidth;
    // The key of the journal in the archive: the same whatever the
    // language or the locale of the program that read it.
    try {
        j.client = IdentityDisplay(identity).clientNumber;
        j.initDate = Codecs::DecodeDateVuze(Codecs::SwpEndianW(identity.init_date)).toString(Qt::ISODate);
        j.initTime =
            Codecs::DecodeTimeVuze(Codecs::SwpEndianW(identity.init_time)).toString(QStringLiteral("HH:mm:ss"));
    } catch (const std::exception &) {
        // A date word that names no day: the words themselves tell journals apart.
        j.initDate = QString::number(identity.init_date);
        j.initTime = QString::number(identity.init_time);
    }
    return j;
}
