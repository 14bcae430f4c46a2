<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en">
<context>
    <name>JournalCheck</name>
    <message numerus="yes">
        <source>client %1  initialised %2 %3  %n documents</source>
        <translation>
            <numerusform>client %1  initialised %2 %3  %n document</numerusform>
            <numerusform>client %1  initialised %2 %3  %n documents</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> (it covers %n documents, %1 to %2)</source>
        <translation>
            <numerusform> (it covers %n document, %1 to %2)</numerusform>
            <numerusform> (it covers %n documents, %1 to %2)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message numerus="yes">
        <source>There is no archive: none of the journal's %n stored documents is kept.</source>
        <translation>
            <numerusform>There is no archive: the journal's %n stored document is not kept.</numerusform>
            <numerusform>There is no archive: none of the journal's %n stored documents is kept.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of the journal's stored documents are not in the archive.</source>
        <translation>
            <numerusform>%n of the journal's stored documents is not in the archive.</numerusform>
            <numerusform>%n of the journal's stored documents are not in the archive.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TOpenArchiveForm</name>
    <message numerus="yes">
        <source>The bundle of %n documents was written to %1.

It is signed with the key SHA256:%2. Give the inspector this fingerprint before, by other means than the bundle.</source>
        <translation>
            <numerusform>The bundle of %n document was written to %1.

It is signed with the key SHA256:%2. Give the inspector this fingerprint before, by other means than the bundle.</numerusform>
            <numerusform>The bundle of %n documents was written to %1.

It is signed with the key SHA256:%2. Give the inspector this fingerprint before, by other means than the bundle.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TPassForm</name>
    <message numerus="yes">
        <source>Wrong Password. %n attepts left.</source>
        <translation>
            <numerusform>Wrong Password. %n attept left.</numerusform>
            <numerusform>Wrong Password. %n attepts left.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TillStatus</name>
    <message numerus="yes">
        <source>not read for %n days</source>
        <translation>
            <numerusform>not read for %n day</numerusform>
            <numerusform>not read for %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>its device is full in about %n days</source>
        <translation>
            <numerusform>its device is full in about %n day</numerusform>
            <numerusform>its device is full in about %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of the documents its device held were never archived</source>
        <translation>
            <numerusform>%n of the documents its device held was never archived</numerusform>
            <numerusform>%n of the documents its device held were never archived</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>last completed read %1 (%n days ago)</source>
        <translation>
            <numerusform>last completed read %1 (%n day ago)</numerusform>
            <numerusform>last completed read %1 (%n days ago)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>free %1 bytes (about %n days)</source>
        <translation>
            <numerusform>free %1 bytes (about %n day)</numerusform>
            <numerusform>free %1 bytes (about %n days)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ejournal</name>
    <message numerus="yes">
        <source>The archive does not hold documents %1.</source>
        <translation>
            <numerusform>The archive does not hold document %1.</numerusform>
            <numerusform>The archive does not hold documents %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Read cancelled; the %n lines received are kept</source>
        <translation>
            <numerusform>Read cancelled; the %n line received is kept</numerusform>
            <numerusform>Read cancelled; the %n lines received are kept</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Read failed: the %n lines received are kept</source>
        <translation>
            <numerusform>Read failed: the %n line received is kept</numerusform>
            <numerusform>Read failed: the %n lines received are kept</numerusform>
        </translation>
    </message>
</context>
</TS>