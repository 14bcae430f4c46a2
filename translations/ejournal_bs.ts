<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="bs">
<context>
    <name>FindBar</name>
    <message>
        <source>Close (Esc)</source>
        <translation>Zatvori (Esc)</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Zatvori traku za pretragu</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Traži:</translation>
    </message>
    <message>
        <source>Find in the result</source>
        <translation>Traži u rezultatu</translation>
    </message>
    <message>
        <source>Enter or F3: next, Shift+F3: previous</source>
        <translation>Enter ili F3: sljedeće, Shift+F3: prethodno</translation>
    </message>
    <message>
        <source>Go to document:</source>
        <translation>Idi na dokument:</translation>
    </message>
    <message>
        <source>Go to document</source>
        <translation>Idi na dokument</translation>
    </message>
    <message>
        <source>The document's number, then Enter</source>
        <translation>Broj dokumenta, pa Enter</translation>
    </message>
    <message>
        <source>not a document number</source>
        <translation>nije broj dokumenta</translation>
    </message>
</context>
<context>
    <name>JournalCheck</name>
    <message>
        <source>%1 does not hold lines of this journal's width (%2 characters)</source>
        <translation>%1 ne sadrži linije širine ovog žurnala (%2 znakova)</translation>
    </message>
    <message>
        <source>%1 has no index that matches it; it was not compared</source>
        <translation>%1 nema indeks koji mu odgovara; nije upoređen</translation>
    </message>
    <message numerus="yes">
        <source>client %1  initialised %2 %3  %n documents</source>
        <translation>
            <numerusform>klijent %1  inicijalizovan %2 %3  %n dokument</numerusform>
            <numerusform>klijent %1  inicijalizovan %2 %3  %n dokumenta</numerusform>
            <numerusform>klijent %1  inicijalizovan %2 %3  %n dokumenata</numerusform>
        </translation>
    </message>
    <message>
        <source>  last read %1</source>
        <translation>  posljednje čitanje %1</translation>
    </message>
    <message>
        <source>document %1 is missing; if the device still holds it, ejournal-read --numbers %1 %2 reads it into the archive</source>
        <translation>nedostaje dokument %1; ako ga uređaj još čuva, ejournal-read --numbers %1 %2 ga učitava u arhivu</translation>
    </message>
    <message>
        <source>documents %1 to %2 are missing; if the device still holds them, ejournal-read --numbers %1 %2 reads them into the archive</source>
        <translation>nedostaju dokumenti od %1 do %2; ako ih uređaj još čuva, ejournal-read --numbers %1 %2 ih učitava u arhivu</translation>
    </message>
    <message>
        <source>document %1 is dated before the document before it</source>
        <translation>dokument %1 ima datum raniji od dokumenta prije njega</translation>
    </message>
    <message>
        <source>document %1 was read with two different contents; both are kept</source>
        <translation>dokument %1 je pročitan s dva različita sadržaja; oba su sačuvana</translation>
    </message>
    <message>
        <source>document %1 (version %2) does not match its hash: it was changed outside the program</source>
        <translation>dokument %1 (verzija %2) ne odgovara svom hešu: promijenjen je izvan programa</translation>
    </message>
    <message>
        <source>read %1 does not match its chained hash: the archive was changed outside the program</source>
        <translation>čitanje %1 ne odgovara svom ulančanom hešu: arhiva je promijenjena izvan programa</translation>
    </message>
    <message>
        <source>read %1 is gone though its documents are held: the archive was changed outside the program</source>
        <translation>čitanja %1 nema, a njegovi dokumenti su tu: arhiva je promijenjena izvan programa</translation>
    </message>
    <message>
        <source>read %1 never ended (the program was killed); its documents are checked, it has no hash</source>
        <translation>čitanje %1 nikad nije završeno (program je prekinut); njegovi dokumenti su provjereni, heš nema</translation>
    </message>
    <message>
        <source>%1 holds document %2, which the archive does not</source>
        <translation>%1 sadrži dokument %2, kojeg u arhivi nema</translation>
    </message>
    <message>
        <source>%1 holds document %2 unlike every copy the archive keeps</source>
        <translation>%1 sadrži dokument %2 drukčiji od svake kopije u arhivi</translation>
    </message>
    <message>
        <source>The journal is whole.</source>
        <translation>Žurnal je potpun.</translation>
    </message>
    <message>
        <source>The journal is not whole.</source>
        <translation>Žurnal nije potpun.</translation>
    </message>
    <message>
        <source>, %1 to %2, %3 to %4</source>
        <translation>, %1 do %2, %3 do %4</translation>
    </message>
    <message>
        <source>document %1 is kept twice with the same content (version %2 repeats an earlier one)</source>
        <translation>dokument %1 je sačuvan dvaput s istim sadržajem (verzija %2 ponavlja raniju)</translation>
    </message>
    <message>
        <source>document %1 (version %2) was read from another journal (%3), not this one: the archive was changed outside the program</source>
        <translation>dokument %1 (verzija %2) pročitan je iz drugog žurnala (%3), ne iz ovog: arhiva je mijenjana izvan programa</translation>
    </message>
    <message>
        <source>the journal's own fields (client, initialisation, line width or simulated mark) are not those its reads recorded: the archive was changed outside the program</source>
        <translation>vlastita polja žurnala (klijent, inicijalizacija, širina linije ili oznaka simulacije) nisu ona koja su njegova čitanja zapisala: arhiva je mijenjana izvan programa</translation>
    </message>
    <message>
        <source>the journal's line width says %1 characters, but its documents were read %2 characters wide</source>
        <translation>širina linije žurnala je %1 znakova, ali su njegovi dokumenti pročitani sa %2 znakova</translation>
    </message>
    <message>
        <source>read %1 of %2 ended, but its hash is gone: the archive was changed outside the program</source>
        <translation>čitanje %1 od %2 je završeno, ali njegovog heša nema: arhiva je mijenjana izvan programa</translation>
    </message>
    <message>
        <source>the journal has no reads: they were deleted outside the program</source>
        <translation>žurnal nema čitanja: obrisana su izvan programa</translation>
    </message>
    <message>
        <source>the journal holds no documents, though its reads handed %1 over: they were deleted outside the program</source>
        <translation>žurnal nema dokumenata, iako su njegova čitanja predala %1: obrisani su izvan programa</translation>
    </message>
    <message numerus="yes">
        <source> (it covers %n documents, %1 to %2)</source>
        <translation>
            <numerusform> (obuhvata %n dokument, od %1 do %2)</numerusform>
            <numerusform> (obuhvata %n dokumenta, od %1 do %2)</numerusform>
            <numerusform> (obuhvata %n dokumenata, od %1 do %2)</numerusform>
        </translation>
    </message>
    <message>
        <source>document %1 is missing; if the device still holds it, "Read what is missing" reads it into the archive</source>
        <translation>nedostaje dokument %1; ako ga uređaj još čuva, "Učitaj ono što nedostaje" ga učitava u arhivu</translation>
    </message>
    <message>
        <source>documents %1 to %2 are missing; if the device still holds them, "Read what is missing" reads them into the archive</source>
        <translation>nedostaju dokumenti od %1 do %2; ako ih uređaj još čuva, "Učitaj ono što nedostaje" ih učitava u arhivu</translation>
    </message>
    <message>
        <source>the read of %1 does not match its chained hash: the archive was changed outside the program</source>
        <translation>čitanje od %1 ne odgovara svom ulančanom hešu: arhiva je promijenjena izvan programa</translation>
    </message>
    <message>
        <source>the read of %1 ended, but its hash is gone: the archive was changed outside the program</source>
        <translation>čitanje od %1 je završeno, ali njegovog heša nema: arhiva je promijenjena izvan programa</translation>
    </message>
</context>
<context>
    <name>ResultView</name>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Decoded</source>
        <translation>Dekodirano</translation>
    </message>
    <message>
        <source>Position in file</source>
        <translation>Položaj u datoteci</translation>
    </message>
</context>
<context>
    <name>TDebugForm</name>
    <message>
        <source>Debug Form</source>
        <translation>Dijagnostika</translation>
    </message>
    <message>
        <source>Test results</source>
        <translation>Rezultati testova</translation>
    </message>
    <message>
        <source>Execute</source>
        <translation>Izvrši</translation>
    </message>
    <message>
        <source>Send command</source>
        <translation>Pošalji komandu</translation>
    </message>
    <message>
        <source>Test input</source>
        <translation>Ulaz za test</translation>
    </message>
    <message>
        <source>Lifebeat:</source>
        <translation>Otkucaji:</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Linije</translation>
    </message>
    <message>
        <source>Queue</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>'%1' is not a valid integer value</source>
        <translation>'%1' nije ispravan cijeli broj</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Close program</source>
        <translation>Zatvori program</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Štampaj</translation>
    </message>
    <message>
        <source>Export as TXT</source>
        <translation>Izvezi kao TXT</translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation>Izvezi u Excel</translation>
    </message>
    <message>
        <source>Information about Elctronic journal</source>
        <translation>Informacije o elektronskom žurnalu</translation>
    </message>
    <message>
        <source> Device type </source>
        <translation> Vrsta uređaja </translation>
    </message>
    <message>
        <source>Cash Register</source>
        <translation>Kasa</translation>
    </message>
    <message>
        <source>Fiscal Printer</source>
        <translation>Fiskalni printer</translation>
    </message>
    <message>
        <source>No connection with Electronic Journal</source>
        <translation>Nema veze s elektronskim žurnalom</translation>
    </message>
    <message>
        <source> Filter </source>
        <translation> Filter </translation>
    </message>
    <message>
        <source>By receipt's number</source>
        <translation>Po broju računa</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Od</translation>
    </message>
    <message>
        <source>From receipt number</source>
        <translation>Od broja računa</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>To receipt number</source>
        <translation>Do broja računa</translation>
    </message>
    <message>
        <source>By dates</source>
        <translation>Po datumima</translation>
    </message>
    <message>
        <source>From date</source>
        <translation>Od datuma</translation>
    </message>
    <message>
        <source>From time</source>
        <translation>Od vremena</translation>
    </message>
    <message>
        <source>To date</source>
        <translation>Do datuma</translation>
    </message>
    <message>
        <source>To time</source>
        <translation>Do vremena</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Sve</translation>
    </message>
    <message>
        <source>Show on screen</source>
        <translation>Prikaži na ekranu</translation>
    </message>
    <message>
        <source>Save original to file</source>
        <translation>Sačuvaj original</translation>
    </message>
    <message>
        <source>Save converted to file</source>
        <translation>Sačuvaj dekodirano</translation>
    </message>
    <message>
        <source>Read electronic journal</source>
        <translation>Čitaj elektronski žurnal</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Rezultat</translation>
    </message>
    <message>
        <source> (simulated journal)</source>
        <translation> (simulirani žurnal)</translation>
    </message>
    <message>
        <source>Document %1</source>
        <translation>Dokument %1</translation>
    </message>
    <message>
        <source> of </source>
        <translation> od </translation>
    </message>
    <message>
        <source>the read is still running</source>
        <translation>čitanje je još u toku</translation>
    </message>
    <message>
        <source>no result to look in yet</source>
        <translation>još nema rezultata za pretragu</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>nije pronađeno</translation>
    </message>
    <message>
        <source>from the end</source>
        <translation>od kraja</translation>
    </message>
    <message>
        <source>from the top</source>
        <translation>od početka</translation>
    </message>
    <message>
        <source>no document index: %1</source>
        <translation>nema indeksa dokumenata: %1</translation>
    </message>
    <message>
        <source>no document %1 in this result</source>
        <translation>dokumenta %1 nema u ovom rezultatu</translation>
    </message>
    <message>
        <source>document %1 has no lines in this result</source>
        <translation>dokument %1 nema linija u ovom rezultatu</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>Sačuvaj u datoteku</translation>
    </message>
    <message>
        <source>Success.</source>
        <translation>Uspješno.</translation>
    </message>
    <message>
        <source>Excel is missing. Please install it first</source>
        <translation>Nema Excela. Molimo prvo ga instalirajte</translation>
    </message>
    <message>
        <source>Please make new search</source>
        <translation>Molimo napravite novu pretragu</translation>
    </message>
    <message>
        <source>The report was saved as "%1"; the spreadsheet program cannot show it here.</source>
        <translation>Izvještaj je sačuvan kao "%1"; program za tabele ga ovdje ne može prikazati.</translation>
    </message>
    <message>
        <source>The documents after the last one the archive holds</source>
        <translation>Dokumenti poslije zadnjeg koji je u arhivi</translation>
    </message>
    <message>
        <source>New since last read</source>
        <translation>Novo od zadnjeg čitanja</translation>
    </message>
    <message numerus="yes">
        <source>There is no archive: none of the journal's %n stored documents is kept.</source>
        <translation>
            <numerusform>Nema arhive: nijedan od %n pohranjenog dokumenta žurnala nije sačuvan.</numerusform>
            <numerusform>Nema arhive: nijedan od %n pohranjena dokumenta žurnala nije sačuvan.</numerusform>
            <numerusform>Nema arhive: nijedan od %n pohranjenih dokumenata žurnala nije sačuvan.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of the journal's stored documents are not in the archive.</source>
        <translation>
            <numerusform>%n pohranjeni dokument žurnala nije u arhivi.</numerusform>
            <numerusform>%n pohranjena dokumenta žurnala nisu u arhivi.</numerusform>
            <numerusform>%n pohranjenih dokumenata žurnala nije u arhivi.</numerusform>
        </translation>
    </message>
    <message>
        <source>Open archive</source>
        <translation>Otvori arhivu</translation>
    </message>
    <message>
        <source>Open archive (Ctrl+O)</source>
        <translation>Otvori arhivu (Ctrl+O)</translation>
    </message>
    <message>
        <source>There is no archive at %1.</source>
        <translation>Na %1 nema arhive.</translation>
    </message>
    <message>
        <source>The archive holds no journal %1.</source>
        <translation>Arhiva ne sadrži žurnal %1.</translation>
    </message>
    <message>
        <source>No folder for the journal file could be made: %1</source>
        <translation>Nije moguće napraviti fasciklu za datoteku žurnala: %1</translation>
    </message>
    <message>
        <source>%1 from the archive</source>
        <translation>%1 iz arhive</translation>
    </message>
    <message>
        <source>Cannot open file "%1". %2</source>
        <translation>Nije moguće otvoriti datoteku "%1". %2</translation>
    </message>
    <message>
        <source>"%1" is not a journal file: its lines are not all of one length, each ended by CR LF.</source>
        <translation>"%1" nije datoteka žurnala: njene linije nisu sve iste dužine, svaka završena s CR LF.</translation>
    </message>
    <message>
        <source>Save the result as an .xlsx workbook instead? A spreadsheet program opens it later, here or on another computer.</source>
        <translation>Sačuvati rezultat kao .xlsx radnu svesku? Program za tabele je otvara kasnije, ovdje ili na drugom računaru.</translation>
    </message>
    <message>
        <source>Save as a workbook</source>
        <translation>Sačuvaj kao radnu svesku</translation>
    </message>
    <message>
        <source>Excel workbooks (*.xlsx);;All files (*.*)</source>
        <translation>Excel radne sveske (*.xlsx);;Sve datoteke (*.*)</translation>
    </message>
    <message>
        <source>The workbook was saved as "%1".</source>
        <translation>Radna sveska je sačuvana kao "%1".</translation>
    </message>
    <message>
        <source>%1 from the archive (simulated journal)</source>
        <translation>%1 iz arhive (simulirani žurnal)</translation>
    </message>
    <message>
        <source>left out, changed outside the program: %1</source>
        <translation>izostavljeno, mijenjano izvan programa: %1</translation>
    </message>
    <message>
        <source>TXT files (*.txt)</source>
        <translation>TXT datoteke (*.txt)</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>Sve datoteke (*.*)</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF datoteke (*.pdf)</translation>
    </message>
    <message>
        <source>Excel workbooks (*.xlsx)</source>
        <translation>Excel radne sveske (*.xlsx)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV datoteke (*.csv)</translation>
    </message>
</context>
<context>
    <name>TOpenArchiveForm</name>
    <message>
        <source>Open archive</source>
        <translation>Otvori arhivu</translation>
    </message>
    <message>
        <source>Journals in the archive</source>
        <translation>Žurnali u arhivi</translation>
    </message>
    <message>
        <source>Fiscal memory No</source>
        <translation>Broj fiskalne memorije</translation>
    </message>
    <message>
        <source>Client No</source>
        <translation>Broj klijenta</translation>
    </message>
    <message>
        <source>Initialised</source>
        <translation>Inicijalizovan</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Dokumenti</translation>
    </message>
    <message>
        <source>Numbers</source>
        <translation>Brojevi</translation>
    </message>
    <message>
        <source>Dates</source>
        <translation>Datumi</translation>
    </message>
    <message>
        <source>Last read</source>
        <translation>Posljednje čitanje</translation>
    </message>
    <message>
        <source>By receipt's number</source>
        <translation>Po broju računa</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Od</translation>
    </message>
    <message>
        <source>From receipt number</source>
        <translation>Od broja računa</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>To receipt number</source>
        <translation>Do broja računa</translation>
    </message>
    <message>
        <source>By dates</source>
        <translation>Po datumima</translation>
    </message>
    <message>
        <source>From date</source>
        <translation>Od datuma</translation>
    </message>
    <message>
        <source>To date</source>
        <translation>Do datuma</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Sve</translation>
    </message>
    <message>
        <source>Check of the journal</source>
        <translation>Provjera žurnala</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Provjeri</translation>
    </message>
    <message>
        <source>Journal file...</source>
        <translation>Datoteka žurnala...</translation>
    </message>
    <message>
        <source>Open a journal file (Original_*.txt) an earlier version or another computer wrote</source>
        <translation>Otvori datoteku žurnala (Original_*.txt) koju je napisala ranija verzija ili drugi računar</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Otvori</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Otkaži</translation>
    </message>
    <message>
        <source>Journals in the archive %1</source>
        <translation>Žurnali u arhivi %1</translation>
    </message>
    <message>
        <source>There is no archive at %1 yet: a read makes it. A journal file can still be opened.</source>
        <translation>Na %1 još nema arhive: pravi je čitanje. Datoteka žurnala se ipak može otvoriti.</translation>
    </message>
    <message>
        <source>Open a journal file</source>
        <translation>Otvori datoteku žurnala</translation>
    </message>
    <message>
        <source>Journal files (Original_*.txt);;All files (*)</source>
        <translation>Datoteke žurnala (Original_*.txt);;Sve datoteke (*)</translation>
    </message>
    <message>
        <source>Hand over...</source>
        <translation>Predaj...</translation>
    </message>
    <message>
        <source>Write the chosen documents as a signed bundle an inspector checks with standard tools</source>
        <translation>Zapiši odabrane dokumente kao potpisan paket koji inspektor provjerava standardnim alatima</translation>
    </message>
    <message>
        <source>Hand over</source>
        <translation>Predaja</translation>
    </message>
    <message>
        <source>Bundles (*.zip);;All files (*)</source>
        <translation>Paketi (*.zip);;Sve datoteke (*)</translation>
    </message>
    <message numerus="yes">
        <source>The bundle of %n documents was written to %1.

It is signed with the key SHA256:%2. Give the inspector this fingerprint before, by other means than the bundle.</source>
        <translation>
            <numerusform>Paket od %n dokumenta zapisan je u %1.

Potpisan je ključem SHA256:%2. Dajte inspektoru ovaj otisak unaprijed, drugim putem, ne uz paket.</numerusform>
            <numerusform>Paket od %n dokumenta zapisan je u %1.

Potpisan je ključem SHA256:%2. Dajte inspektoru ovaj otisak unaprijed, drugim putem, ne uz paket.</numerusform>
            <numerusform>Paket od %n dokumenata zapisan je u %1.

Potpisan je ključem SHA256:%2. Dajte inspektoru ovaj otisak unaprijed, drugim putem, ne uz paket.</numerusform>
        </translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stanje</translation>
    </message>
    <message>
        <source>in order</source>
        <translation>u redu</translation>
    </message>
    <message>
        <source>needs attention</source>
        <translation>traži pažnju</translation>
    </message>
    <message>
        <source>Read what is missing</source>
        <translation>Učitaj ono što nedostaje</translation>
    </message>
    <message>
        <source>Read the documents the check found missing from the attached device into the archive</source>
        <translation>Učitaj s priključenog uređaja u arhivu dokumente za koje je provjera našla da nedostaju</translation>
    </message>
    <message>
        <source>Read documents %1 to %2 from the attached device into the archive</source>
        <translation>Učitaj dokumente od %1 do %2 s priključenog uređaja u arhivu</translation>
    </message>
    <message>
        <source>The device that holds this journal is not attached</source>
        <translation>Uređaj koji čuva ovaj žurnal nije priključen</translation>
    </message>
</context>
<context>
    <name>TPassForm</name>
    <message>
        <source>Enter password</source>
        <translation>Unesite lozinku</translation>
    </message>
    <message>
        <source>Password: </source>
        <translation>Lozinka: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>U redu</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zatvori</translation>
    </message>
    <message>
        <source>Fiscal Memory</source>
        <translation>Fiskalna memorija</translation>
    </message>
    <message>
        <source>Client ID</source>
        <translation>ID klijenta</translation>
    </message>
    <message>
        <source>INIT</source>
        <translation>INICIJALIZUJ</translation>
    </message>
    <message>
        <source>GENERATE</source>
        <translation>GENERIŠI</translation>
    </message>
    <message>
        <source>ERASE</source>
        <translation>OBRIŠI</translation>
    </message>
    <message>
        <source>  This is an initialization function.  </source>
        <translation>  Ovo je funkcija inicijalizacije.  </translation>
    </message>
    <message>
        <source>Do you want to initialize the journal? </source>
        <translation>Želite li inicijalizovati žurnal? </translation>
    </message>
    <message>
        <source>  This is an generation function.  </source>
        <translation>  Ovo je funkcija generisanja.  </translation>
    </message>
    <message>
        <source>Do you want to generate fake data? </source>
        <translation>Želite li generisati lažne podatke? </translation>
    </message>
    <message>
        <source> This is an erase function. </source>
        <translation> Ovo je funkcija brisanja. </translation>
    </message>
    <message>
        <source>All data will be DESTOYED!!!</source>
        <translation>Svi podaci će biti UNIŠTENI!!!</translation>
    </message>
    <message>
        <source>Do you want to erase flash? </source>
        <translation>Želite li obrisati fleš memoriju? </translation>
    </message>
    <message numerus="yes">
        <source>Wrong Password. %n attepts left.</source>
        <translation>
            <numerusform>Pogrešna lozinka. %n preostali pokušaj.</numerusform>
            <numerusform>Pogrešna lozinka. %n preostala pokušaja.</numerusform>
            <numerusform>Pogrešna lozinka. %n preostalih pokušaja.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TStatusForm</name>
    <message>
        <source>Information</source>
        <translation>Informacija</translation>
    </message>
    <message>
        <source>Please Wait...</source>
        <translation>Molimo sačekajte...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Otkaži</translation>
    </message>
</context>
<context>
    <name>TSysInfoForm</name>
    <message>
        <source>Electronic journal info</source>
        <translation>Podaci o elektronskom žurnalu</translation>
    </message>
    <message>
        <source>Initialization date:</source>
        <translation>Datum inicijalizacije:</translation>
    </message>
    <message>
        <source>Initialization time:</source>
        <translation>Vrijeme inicijalizacije:</translation>
    </message>
    <message>
        <source>Fiscal memory No:</source>
        <translation>Broj fiskalne memorije:</translation>
    </message>
    <message>
        <source>Client No:</source>
        <translation>Broj klijenta:</translation>
    </message>
    <message>
        <source>Stored documents:</source>
        <translation>Pohranjeni dokumenti:</translation>
    </message>
    <message>
        <source>Free memory:</source>
        <translation>Slobodna memorija:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zatvori</translation>
    </message>
    <message>
        <source>Close program</source>
        <translation>Zatvori program</translation>
    </message>
    <message>
        <source>Electronic Journal is not initialized</source>
        <translation>Elektronski žurnal nije inicijalizovan</translation>
    </message>
    <message>
        <source>No connection with Electronic Journal</source>
        <translation>Nema veze s elektronskim žurnalom</translation>
    </message>
</context>
<context>
    <name>TillStatus</name>
    <message>
        <source>never read completely</source>
        <translation>nikad potpuno pročitana</translation>
    </message>
    <message numerus="yes">
        <source>not read for %n days</source>
        <translation>
            <numerusform>nije čitana %n dan</numerusform>
            <numerusform>nije čitana %n dana</numerusform>
            <numerusform>nije čitana %n dana</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>its device is full in about %n days</source>
        <translation>
            <numerusform>uređaj će biti pun za otprilike %n dan</numerusform>
            <numerusform>uređaj će biti pun za otprilike %n dana</numerusform>
            <numerusform>uređaj će biti pun za otprilike %n dana</numerusform>
        </translation>
    </message>
    <message>
        <source>its device has %1 bytes free, less than %2</source>
        <translation>uređaj ima %1 slobodnih bajtova, manje od %2</translation>
    </message>
    <message numerus="yes">
        <source>%n of the documents its device held were never archived</source>
        <translation>
            <numerusform>%n dokument koji je uređaj držao nikad nije arhiviran</numerusform>
            <numerusform>%n dokumenta koja je uređaj držao nikad nisu arhivirana</numerusform>
            <numerusform>%n dokumenata koje je uređaj držao nikad nije arhivirano</numerusform>
        </translation>
    </message>
    <message>
        <source>the check after its last read found the chain broken: run ejournal-read --verify %1</source>
        <translation>provjera nakon posljednjeg čitanja našla je prekinut lanac: pokrenite ejournal-read --verify %1</translation>
    </message>
    <message numerus="yes">
        <source>last completed read %1 (%n days ago)</source>
        <translation>
            <numerusform>posljednje završeno čitanje %1 (prije %n dan)</numerusform>
            <numerusform>posljednje završeno čitanje %1 (prije %n dana)</numerusform>
            <numerusform>posljednje završeno čitanje %1 (prije %n dana)</numerusform>
        </translation>
    </message>
    <message>
        <source>device held %1 (%2 never archived)</source>
        <translation>uređaj je držao %1 (%2 nikad arhivirano)</translation>
    </message>
    <message numerus="yes">
        <source>free %1 bytes (about %n days)</source>
        <translation>
            <numerusform>slobodno %1 bajtova (otprilike %n dan)</numerusform>
            <numerusform>slobodno %1 bajtova (otprilike %n dana)</numerusform>
            <numerusform>slobodno %1 bajtova (otprilike %n dana)</numerusform>
        </translation>
    </message>
    <message>
        <source>free %1 bytes</source>
        <translation>slobodno %1 bajtova</translation>
    </message>
</context>
<context>
    <name>ejournal</name>
    <message>
        <source>The document index %1 could not be written: %2</source>
        <translation>Indeks dokumenata %1 nije mogao biti zapisan: %2</translation>
    </message>
    <message>
        <source>not a document index</source>
        <translation>nije indeks dokumenata</translation>
    </message>
    <message>
        <source>the document index does not belong to this journal file</source>
        <translation>indeks dokumenata ne pripada ovoj datoteci žurnala</translation>
    </message>
    <message>
        <source>Cannot create file "%1". %2</source>
        <translation>Ne mogu napraviti datoteku "%1". %2</translation>
    </message>
    <message>
        <source>Cannot write file "%1". %2</source>
        <translation>Ne mogu pisati u datoteku "%1". %2</translation>
    </message>
    <message>
        <source>Cannot open file "%1". %2</source>
        <translation>Ne mogu otvoriti datoteku "%1". %2</translation>
    </message>
    <message>
        <source>Cannot read file "%1". %2</source>
        <translation>Ne mogu čitati datoteku "%1". %2</translation>
    </message>
    <message>
        <source>Found %1 documents, %2 lines, about %3 pages</source>
        <translation>Pronađeno dokumenata: %1, linija: %2, oko %3 strana</translation>
    </message>
    <message>
        <source>The receipt number in "%1" must be a whole number up to 2147483647.</source>
        <translation>Broj računa u "%1" mora biti cijeli broj do 2147483647.</translation>
    </message>
    <message>
        <source>from document </source>
        <translation>od dokumenta </translation>
    </message>
    <message>
        <source> to document </source>
        <translation> do dokumenta </translation>
    </message>
    <message>
        <source>from %1 %2 to %3 %4</source>
        <translation>od %1 %2 do %3 %4</translation>
    </message>
    <message>
        <source>No stored documents</source>
        <translation>Nema pohranjenih dokumenata</translation>
    </message>
    <message>
        <source>all stored documents</source>
        <translation>svi pohranjeni dokumenti</translation>
    </message>
    <message>
        <source>       Number of documents are more then 5000.       
<byte value="xd" />Information about documents will not be dislayed on PC
<byte value="xd" />Do you want to continue?</source>
        <translation>       Broj dokumenata je veći od 5000.       
<byte value="xd" />Podaci o dokumentima neće biti prikazani na računaru
<byte value="xd" />Želite li nastaviti?</translation>
    </message>
    <message>
        <source>Please choose type of serching</source>
        <translation>Molimo izaberite vrstu pretrage</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Gotovo</translation>
    </message>
    <message>
        <source>Electronic journal was initialized</source>
        <translation>Elektronski žurnal je inicijalizovan</translation>
    </message>
    <message>
        <source>Electronic journal was erased.</source>
        <translation>Elektronski žurnal je obrisan.</translation>
    </message>
    <message>
        <source>Starting generation of data....</source>
        <translation>Počinje generisanje podataka....</translation>
    </message>
    <message>
        <source>Communication timeout (no responce from device)</source>
        <translation>Isteklo vrijeme komunikacije (uređaj ne odgovara)</translation>
    </message>
    <message>
        <source>Document number is out of range</source>
        <translation>Broj dokumenta je izvan opsega</translation>
    </message>
    <message>
        <source>No communication with device</source>
        <translation>Nema komunikacije s uređajem</translation>
    </message>
    <message>
        <source>Find other device</source>
        <translation>Pronađen drugi uređaj</translation>
    </message>
    <message>
        <source>No device found</source>
        <translation>Uređaj nije pronađen</translation>
    </message>
    <message>
        <source>Error writing to USB</source>
        <translation>Greška pri pisanju na USB</translation>
    </message>
    <message>
        <source>Error reading from USB</source>
        <translation>Greška pri čitanju s USB-a</translation>
    </message>
    <message>
        <source>Invalid packet length</source>
        <translation>Neispravna dužina paketa</translation>
    </message>
    <message>
        <source>Error opening device: </source>
        <translation>Greška pri otvaranju uređaja: </translation>
    </message>
    <message>
        <source>. Reset hardware and try again.</source>
        <translation>. Resetujte uređaj i pokušajte ponovo.</translation>
    </message>
    <message>
        <source>Found other device</source>
        <translation>Pronađen drugi uređaj</translation>
    </message>
    <message>
        <source>Error writing to USB. Wrote %1 of %2 bytes. </source>
        <translation>Greška pri pisanju na USB. Zapisano %1 od %2 bajtova. </translation>
    </message>
    <message>
        <source>Error reading from  USB. Read %1 of %2 bytes</source>
        <translation>Greška pri čitanju s USB-a. Pročitano %1 od %2 bajtova</translation>
    </message>
    <message>
        <source>Another journal was attached; the read stopped.</source>
        <translation>Priključen je drugi žurnal; čitanje je zaustavljeno.</translation>
    </message>
    <message>
        <source>The journal's lines are %1 characters long: choose %2.</source>
        <translation>Linije žurnala imaju %1 znakova: izaberite %2.</translation>
    </message>
    <message>
        <source>The journal's lines are not %1 characters long: an answer of %2 lines carried %3 bytes.</source>
        <translation>Linije žurnala nemaju %1 znakova: odgovor od %2 linija nosio je %3 bajtova.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Greška</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Upozorenje</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informacija</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Potvrda</translation>
    </message>
    <message numerus="yes">
        <source>Read cancelled; the %n lines received are kept</source>
        <translation>
            <numerusform>Čitanje otkazano; sačuvana je %n primljena linija</numerusform>
            <numerusform>Čitanje otkazano; sačuvane su %n primljene linije</numerusform>
            <numerusform>Čitanje otkazano; sačuvano je %n primljenih linija</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Read failed: the %n lines received are kept</source>
        <translation>
            <numerusform>Čitanje nije uspjelo: sačuvana je %n primljena linija</numerusform>
            <numerusform>Čitanje nije uspjelo: sačuvane su %n primljene linije</numerusform>
            <numerusform>Čitanje nije uspjelo: sačuvano je %n primljenih linija</numerusform>
        </translation>
    </message>
    <message>
        <source>The receipt number in "%1" (%2) is greater than the one in "%3" (%4).</source>
        <translation>Broj računa u "%1" (%2) veći je od broja u "%3" (%4).</translation>
    </message>
    <message>
        <source>The date and time in "%1" (%2) are after those in "%3" (%4).</source>
        <translation>Datum i vrijeme u "%1" (%2) su poslije onih u "%3" (%4).</translation>
    </message>
    <message>
        <source>The archive "%1" could not be used: %2</source>
        <translation>Arhiva "%1" se ne može koristiti: %2</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>njena fascikla se ne može napraviti</translation>
    </message>
    <message>
        <source>the SQLite driver of Qt (libqt6sql6-sqlite) is not installed</source>
        <translation>Qt-ov SQLite drajver (libqt6sql6-sqlite) nije instaliran</translation>
    </message>
    <message>
        <source>Nothing new since the last read.</source>
        <translation>Ništa novo od zadnjeg čitanja.</translation>
    </message>
    <message>
        <source>Another read is writing %1</source>
        <translation>Drugo čitanje upisuje %1</translation>
    </message>
    <message>
        <source>New since last read needs the archive.</source>
        <translation>Za novo od zadnjeg čitanja potrebna je arhiva.</translation>
    </message>
    <message numerus="yes">
        <source>The archive does not hold documents %1.</source>
        <translation>
            <numerusform>Arhiva ne sadrži dokument %1.</numerusform>
            <numerusform>Arhiva ne sadrži dokumente %1.</numerusform>
            <numerusform>Arhiva ne sadrži dokumente %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>the connection to it was lost</source>
        <translation>veza s njom je izgubljena</translation>
    </message>
    <message>
        <source>another program kept it busy for more than %1 seconds (%2)</source>
        <translation>drugi program ju je držao zauzetom duže od %1 sekundi (%2)</translation>
    </message>
    <message>
        <source>the PostgreSQL driver of Qt (libqt6sql6-psql) is not installed</source>
        <translation>Qt-ov PostgreSQL drajver (libqt6sql6-psql) nije instaliran</translation>
    </message>
    <message>
        <source>it is not a PostgreSQL address (postgresql://USER@HOST[:PORT]/DATABASE)</source>
        <translation>to nije PostgreSQL adresa (postgresql://KORISNIK@RAČUNAR[:PORT]/BAZA)</translation>
    </message>
    <message>
        <source>A password is never given on the command line: PostgreSQL takes it from PGPASSWORD or ~/.pgpass.</source>
        <translation>Lozinka se nikad ne daje u komandnoj liniji: PostgreSQL je uzima iz PGPASSWORD ili ~/.pgpass.</translation>
    </message>
    <message>
        <source>"%1" is not a setting the archive takes</source>
        <translation>"%1" nije postavka koju arhiva prima</translation>
    </message>
    <message>
        <source>The archive's address names no database: postgresql://USER@HOST[:PORT]/DATABASE</source>
        <translation>Adresa arhive ne navodi bazu: postgresql://KORISNIK@RAČUNAR[:PORT]/BAZA</translation>
    </message>
    <message>
        <source>Documents %1 of %2 do not match their hashes in %3: they were not copied.</source>
        <translation>Dokumenti %1 žurnala %2 ne odgovaraju svojim hešovima u %3: nisu kopirani.</translation>
    </message>
    <message>
        <source>Documents %1 do not match their hashes: they were changed outside the program and are left out.</source>
        <translation>Dokumenti %1 ne odgovaraju svojim hešovima: mijenjani su izvan programa i izostavljeni su.</translation>
    </message>
    <message>
        <source>simulated journal</source>
        <translation>simulirani žurnal</translation>
    </message>
    <message>
        <source>it is not an archive of this program (an SQLite database of other tables); it was left as it is</source>
        <translation>to nije arhiva ovog programa (SQLite baza s drugim tabelama); ostavljena je kakva jeste</translation>
    </message>
    <message>
        <source>it was made by a newer version of the program</source>
        <translation>napravila ju je novija verzija programa</translation>
    </message>
    <message>
        <source>it was opened only to be read</source>
        <translation>otvorena je samo za čitanje</translation>
    </message>
    <message>
        <source>it holds a simulated journal %1 of the same identity; the device's journal is not mixed with it</source>
        <translation>sadrži simulirani žurnal %1 istog identiteta; žurnal uređaja se s njim ne miješa</translation>
    </message>
    <message>
        <source>it holds the fiscal journal %1 of the same identity; a simulated journal is not mixed with it</source>
        <translation>sadrži fiskalni žurnal %1 istog identiteta; simulirani žurnal se s njim ne miješa</translation>
    </message>
    <message>
        <source>version %1 of document %2 is there already</source>
        <translation>verzija %1 dokumenta %2 već postoji</translation>
    </message>
    <message>
        <source>Document %1 differs from the copy read on %2</source>
        <translation>Dokument %1 se razlikuje od kopije pročitane %2</translation>
    </message>
    <message>
        <source>No device found: nothing was read.</source>
        <translation>Uređaj nije pronađen: ništa nije pročitano.</translation>
    </message>
    <message>
        <source>Page </source>
        <translation>Strana </translation>
    </message>
    <message>
        <source>The file is incomplete.</source>
        <translation>Datoteka nije potpuna.</translation>
    </message>
    <message>
        <source>Electronic journal's report</source>
        <translation>Izvještaj elektronskog žurnala</translation>
    </message>
    <message>
        <source>The printer cannot be used.</source>
        <translation>Štampač se ne može koristiti.</translation>
    </message>
    <message>
        <source>Cannot create the workbook.</source>
        <translation>Radna sveska se ne može napraviti.</translation>
    </message>
</context>
</TS>