<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Quillbrook</name>
    <message>
        <source>Invalid procedure call or argument</source>
        <translation>Ungültiger Prozeduraufruf oder ungültiges Argument</translation>
    </message>
    <message>
        <source>Overflow</source>
        <translation>Überlauf</translation>
    </message>
    <message>
        <source>Subscript out of range</source>
        <translation>Index außerhalb des gültigen Bereichs</translation>
    </message>
    <message>
        <source>Type mismatch</source>
        <translation>Typen unverträglich</translation>
    </message>
    <message>
        <source>Error in loading DLL</source>
        <translation>Fehler beim Laden der DLL</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Path/File access error</source>
        <translation>Fehler beim Zugriff auf Pfad/Datei</translation>
    </message>
    <message>
        <source>Path not found</source>
        <translation>Pfad nicht gefunden</translation>
    </message>
    <message>
        <source>Can&apos;t find DLL entry point</source>
        <translation>DLL-Einsprungpunkt nicht gefunden</translation>
    </message>
    <message>
        <source>Buffer too small</source>
        <translation>Puffer zu klein</translation>
    </message>
    <message>
        <source>Application-defined or object-defined error</source>
        <translation>Anwendungs- oder objektdefinierter Fehler</translation>
    </message>
    <message>
        <source><byte value="xd"/><byte value="xd"/>Please email screenshot of this message to </source>
        <translation><byte value="xd"/><byte value="xd"/>Bitte senden Sie ein Bildschirmfoto dieser Meldung per E-Mail an </translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Anwendungsfehler</translation>
    </message>
    <message>
        <source>Object variable or With block variable not set</source>
        <translation>Objektvariable oder With-Blockvariable nicht festgelegt</translation>
    </message>
    <message>
        <source>calibre&apos;s ebook-convert was not found</source>
        <translation>ebook-convert von calibre wurde nicht gefunden</translation>
    </message>
    <message>
        <source>it was ended by signal %1</source>
        <translation>er wurde durch das Signal %1 beendet</translation>
    </message>
    <message>
        <source>it ended with exit status %1</source>
        <translation>er endete mit dem Exit-Status %1</translation>
    </message>
    <message>
        <source>the converter server could not be started (%1)</source>
        <translation>Der Konverter-Server konnte nicht gestartet werden (%1)</translation>
    </message>
    <message>
        <source>the converter server gave an answer it should not (%1)</source>
        <translation>Der Konverter-Server gab eine unzulässige Antwort (%1)</translation>
    </message>
    <message>
        <source>the converter server ended before it was ready: </source>
        <translation>Der Konverter-Server endete, bevor er bereit war: </translation>
    </message>
    <message>
        <source>the converter server ended: </source>
        <translation>Der Konverter-Server endete: </translation>
    </message>
    <message>
        <source>the converter server was not ready within %1 seconds</source>
        <translation>Der Konverter-Server war nicht innerhalb von %1 Sekunden bereit</translation>
    </message>
    <message>
        <source>the converter server could not start it (%1)</source>
        <translation>Der Konverter-Server konnte die Konvertierung des Buchs nicht starten (%1)</translation>
    </message>
    <message>
        <source>the converter server took no request for it</source>
        <translation>Der Konverter-Server nahm keinen Auftrag für das Buch an</translation>
    </message>
    <message>
        <source>Add File(s) - Hold Ctrl to select multiple files</source>
        <translation>Datei(en) hinzufügen – Strg gedrückt halten, um mehrere Dateien zu wählen</translation>
    </message>
    <message>
        <source>MOBI (*.mobi);;Kindle books (*.mobi *.azw *.azw3 *.prc)</source>
        <translation>MOBI (*.mobi);;Kindle-Bücher (*.mobi *.azw *.azw3 *.prc)</translation>
    </message>
    <message>
        <source>You&apos;ve selected too many files to add.<byte value="xd"/><byte value="xd"/>Please try adding via the &quot;Add All&quot; button.</source>
        <translation>Sie haben zu viele Dateien zum Hinzufügen gewählt.<byte value="xd"/><byte value="xd"/>Bitte fügen Sie sie über die Schaltfläche „MOBI-Ordner hinzufügen“ hinzu.</translation>
    </message>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Dateiendung der zu ladenden Dateien eingeben:<byte value="xd"/><byte value="xd"/>(* für alle Dateien, txt für alle txt-Dateien, doc für alle doc-Dateien usw.)</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte Ordner wählen:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be added to the list completely:<byte value="xd"/>
%2</source>
        <translation>„%1“ konnte nicht vollständig zur Liste hinzugefügt werden:<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Soll das Programm den Ordner öffnen, in dem diese Beispieldateien liegen (damit Sie sie ansehen können, bevor Sie mit ihnen arbeiten)?</translation>
    </message>
    <message>
        <source>Corrupted data</source>
        <translation>Beschädigte Daten</translation>
    </message>
    <message>
        <source>Corrupted data: a record ends in the middle of its content</source>
        <translation>Beschädigte Daten: Ein Datensatz endet mitten in seinem Inhalt</translation>
    </message>
    <message>
        <source>Corrupted data: it declares sizes too large to be read</source>
        <translation>Beschädigte Daten: Sie geben Größen an, die zu groß zum Lesen sind</translation>
    </message>
    <message>
        <source>Unsupported document type</source>
        <translation>Nicht unterstützter Dokumenttyp</translation>
    </message>
    <message>
        <source>Encrypted data that cannot be read</source>
        <translation>Verschlüsselte Daten, die nicht gelesen werden können</translation>
    </message>
    <message>
        <source>Data that cannot be read (libmobi error %1)</source>
        <translation>Nicht lesbare Daten (libmobi-Fehler %1)</translation>
    </message>
    <message>
        <source>The file cannot be read: </source>
        <translation>Die Datei kann nicht gelesen werden: </translation>
    </message>
    <message>
        <source>These files were converted, but they look damaged, so their EPUB may be incomplete:</source>
        <translation>Diese Dateien wurden konvertiert, sehen aber beschädigt aus; ihr EPUB ist daher vielleicht unvollständig:</translation>
    </message>
    <message>
        <source>The file ends at least %1 bytes early</source>
        <translation>Die Datei endet mindestens %1 Bytes zu früh</translation>
    </message>
    <message>
        <source>Corrupted record table: </source>
        <translation>Beschädigte Datensatztabelle: </translation>
    </message>
    <message>
        <source>record %1 lies past the end of the file</source>
        <translation>Datensatz %1 liegt hinter dem Dateiende</translation>
    </message>
    <message>
        <source>record 0 starts inside the table</source>
        <translation>Datensatz 0 beginnt innerhalb der Tabelle</translation>
    </message>
    <message>
        <source>record %1 starts before record %2</source>
        <translation>Datensatz %1 beginnt vor Datensatz %2</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>Die Datei ist leer</translation>
    </message>
    <message>
        <source>Stop converting? The files being converted now are stopped, and the files not yet started are not converted.</source>
        <translation>Konvertieren beenden? Die Dateien, die gerade konvertiert werden, werden abgebrochen, und die noch nicht begonnenen Dateien werden nicht konvertiert.</translation>
    </message>
    <message>
        <source>No files added.</source>
        <translation>Keine Dateien hinzugefügt.</translation>
    </message>
    <message>
        <source>The converter could not be prepared: </source>
        <translation>Der Konverter konnte nicht vorbereitet werden: </translation>
    </message>
    <message>
        <source>No save option is selected. Please select where to save the results.</source>
        <translation>Keine Speicheroption gewählt. Bitte wählen Sie, wo die Ergebnisse gespeichert werden.</translation>
    </message>
    <message>
        <source>Folder does not exist. Please select another folder.</source>
        <translation>Der Ordner existiert nicht. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>no save option is selected.</source>
        <translation>Keine Speicheroption gewählt.</translation>
    </message>
    <message>
        <source>Processing: </source>
        <translation>In Arbeit: </translation>
    </message>
    <message numerus="yes">
        <source> (and %n more)</source>
        <translation>
            <numerusform> (und %n weitere)</numerusform>
            <numerusform> (und %n weitere)</numerusform>
        </translation>
    </message>
    <message>
        <source>the file cannot be read.</source>
        <translation>Die Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>the file is missing.</source>
        <translation>Die Datei fehlt.</translation>
    </message>
    <message>
        <source>not a regular file.</source>
        <translation>Keine reguläre Datei.</translation>
    </message>
    <message>
        <source>the converter was ended by signal SIG%1.</source>
        <translation>Der Konverter wurde durch das Signal SIG%1 beendet.</translation>
    </message>
    <message>
        <source>the converter ended with exit status %1.</source>
        <translation>Der Konverter endete mit dem Exit-Status %1.</translation>
    </message>
    <message>
        <source>the converter ended without writing the EPUB file.</source>
        <translation>Der Konverter endete, ohne die EPUB-Datei zu schreiben.</translation>
    </message>
    <message>
        <source>the batch file could not be written: </source>
        <translation>Die Batch-Datei konnte nicht geschrieben werden: </translation>
    </message>
    <message>
        <source>the converter could not be started.</source>
        <translation>Der Konverter konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>the converter could not be started (%1).</source>
        <translation>Der Konverter konnte nicht gestartet werden (%1).</translation>
    </message>
    <message>
        <source>something that is no folder stands in its place</source>
        <translation>an seiner Stelle steht etwas, das kein Ordner ist</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; could not be made (%2).</source>
        <translation>Der Ordner „%1“ konnte nicht angelegt werden (%2).</translation>
    </message>
    <message>
        <source>the book is locked with DRM (copy protection), which calibre does not remove</source>
        <translation>Das Buch ist mit DRM (Kopierschutz) gesperrt, das calibre nicht entfernt</translation>
    </message>
    <message>
        <source>the file is not a complete MOBI book</source>
        <translation>Die Datei ist kein vollständiges MOBI-Buch</translation>
    </message>
    <message>
        <source>calibre ran out of memory</source>
        <translation>calibre hatte nicht genug Arbeitsspeicher</translation>
    </message>
    <message>
        <source>calibre is not installed or could not start</source>
        <translation>calibre ist nicht installiert oder konnte nicht starten</translation>
    </message>
    <message>
        <source>the converter archive cannot be written (%1)</source>
        <translation>Das Konverter-Archiv kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>the setting WarmConverter is neither True nor False (%1)</source>
        <translation>Die Einstellung WarmConverter ist weder True noch False (%1)</translation>
    </message>
    <message>
        <source>no folder can be made in %1</source>
        <translation>In %1 kann kein Ordner angelegt werden</translation>
    </message>
    <message>
        <source>the converter could not be unpacked</source>
        <translation>Der Konverter konnte nicht entpackt werden</translation>
    </message>
    <message>
        <source>the converter %1 is missing after unpacking</source>
        <translation>Der Konverter %1 fehlt nach dem Entpacken</translation>
    </message>
    <message>
        <source>no working folder can be made in %1 (%2)</source>
        <translation>In %1 kann kein Arbeitsordner angelegt werden (%2)</translation>
    </message>
    <message>
        <source>These files were saved under another name, because an earlier file of this run has the same name:</source>
        <translation>Diese Dateien wurden unter einem anderen Namen gespeichert, weil eine frühere Datei dieses Durchlaufs denselben Namen hat:</translation>
    </message>
    <message>
        <source>The converter&apos;s full messages about these files are in: </source>
        <translation>Die vollständigen Meldungen des Konverters zu diesen Dateien stehen in: </translation>
    </message>
    <message>
        <source> Error: </source>
        <translation> Fehler: </translation>
    </message>
    <message>
        <source>stopped by the user.</source>
        <translation>Vom Benutzer abgebrochen.</translation>
    </message>
    <message>
        <source>not converted, the run was stopped.</source>
        <translation>Nicht konvertiert, der Durchlauf wurde abgebrochen.</translation>
    </message>
    <message>
        <source>the converter wrote nothing for %1 minutes and was stopped.</source>
        <translation>Der Konverter hat %1 Minuten lang nichts geschrieben und wurde beendet.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n files were converted.</source>
        <translation>
            <numerusform>%1 von %n Datei wurde konvertiert.</numerusform>
            <numerusform>%1 von %n Dateien wurden konvertiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files were skipped, because their EPUB is newer than the book.</source>
        <translation>
            <numerusform>%n Datei wurde übersprungen, weil ihr EPUB neuer ist als das Buch.</numerusform>
            <numerusform>%n Dateien wurden übersprungen, weil ihr EPUB neuer ist als das Buch.</numerusform>
        </translation>
    </message>
    <message>
        <source>These files:</source>
        <translation>Diese Dateien:</translation>
    </message>
    <message>
        <source>the converter&apos;s result cannot be read</source>
        <translation>Das Ergebnis des Konverters kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the result was replaced by another file while it was saved as %1</source>
        <translation>Das Ergebnis wurde durch eine andere Datei ersetzt, während es als %1 gespeichert wurde</translation>
    </message>
    <message>
        <source>the saved result %1 was replaced by another file at once</source>
        <translation>Das gespeicherte Ergebnis %1 wurde sofort durch eine andere Datei ersetzt</translation>
    </message>
    <message>
        <source>the result could not be saved as %1</source>
        <translation>Das Ergebnis konnte nicht als %1 gespeichert werden</translation>
    </message>
    <message>
        <source>the output folder %1 cannot be written</source>
        <translation>In den Ausgabeordner %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Books to convert</source>
        <translation>Zu konvertierende Bücher</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Fortschritt der Konvertierung</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>The folder the EPUB files are saved in when &quot;Save results to this folder:&quot; is selected</source>
        <translation>Der Ordner, in dem die EPUB-Dateien gespeichert werden, wenn „In diesem Ordner speichern:“ gewählt ist</translation>
    </message>
    <message>
        <source>Choose output folder</source>
        <translation>Ausgabeordner wählen</translation>
    </message>
    <message>
        <source>Saves a book added with a folder under its sub-folder of that folder</source>
        <translation>Speichert ein mit einem Ordner hinzugefügtes Buch in seinem Unterordner dieses Ordners</translation>
    </message>
    <message>
        <source>Leaves out a book whose EPUB file is newer than the book</source>
        <translation>Lässt ein Buch aus, dessen EPUB-Datei neuer ist als das Buch</translation>
    </message>
    <message>
        <source>quillbrook: %1 Try &apos;quillbrook --help&apos;.
</source>
        <translation>quillbrook: %1 Siehe &apos;quillbrook --help&apos;.
</translation>
    </message>
    <message>
        <source>--new-window opens a window; --convert has none.</source>
        <translation>--new-window öffnet ein Fenster; --convert hat keins.</translation>
    </message>
    <message>
        <source>--convert needs at least one file or folder.</source>
        <translation>--convert braucht mindestens eine Datei oder einen Ordner.</translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to %1.</source>
        <translation>--jobs nimmt eine Zahl von 1 bis %1.</translation>
    </message>
    <message>
        <source>--extension takes an extension, such as mobi.</source>
        <translation>--extension nimmt eine Dateiendung, etwa mobi.</translation>
    </message>
    <message>
        <source>The output folder &quot;%1&quot; does not exist.</source>
        <translation>Der Ausgabeordner „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>--%1 is used only with --convert.</source>
        <translation>--%1 gilt nur zusammen mit --convert.</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.</source>
        <translation>Dateien hierher ziehen und ablegen. Ein Doppelklick auf einen Eintrag entfernt ihn. Die Linie | nach rechts aus dem Fenster ziehen, um die vollständigen Namen zu sehen.</translation>
    </message>
    <message>
        <source>Add MOBI File(s)</source>
        <translation>MOBI-Datei(en) hinzufügen</translation>
    </message>
    <message>
        <source>Add All MOBI File(s) In Folder</source>
        <translation>MOBI-Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Start Converting</source>
        <translation>Konvertieren starten</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Beispieldateien laden</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Speicheroption</translation>
    </message>
    <message>
        <source>Save results in folder of original file</source>
        <translation>Im Ordner der Originaldatei speichern</translation>
    </message>
    <message>
        <source>Save results to this folder:</source>
        <translation>In diesem Ordner speichern:</translation>
    </message>
    <message>
        <source>Keep sub-folders</source>
        <translation>Unterordner beibehalten</translation>
    </message>
    <message>
        <source>Skip books already converted</source>
        <translation>Konvertierte Bücher überspringen</translation>
    </message>
    <message>
        <source>MOBI File(s)</source>
        <translation>MOBI-Datei(en)</translation>
    </message>
    <message>
        <source>Stop Converting</source>
        <translation>Konvertieren beenden</translation>
    </message>
    <message>
        <source>converted </source>
        <translation>konvertiert </translation>
    </message>
    <message>
        <source>skipped </source>
        <translation>übersprungen </translation>
    </message>
    <message>
        <source>failed </source>
        <translation>fehlgeschlagen </translation>
    </message>
    <message numerus="yes">
        <source>%1: %2 of %n files converted</source>
        <translation>
            <numerusform>%1: %2 von %n Datei konvertiert</numerusform>
            <numerusform>%1: %2 von %n Dateien konvertiert</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 could not be read (%2)</source>
        <translation>%1 konnte nicht gelesen werden (%2)</translation>
    </message>
    <message>
        <source>%1 is not calibre&apos;s Python script</source>
        <translation>%1 ist nicht das Python-Skript von calibre</translation>
    </message>
    <message>
        <source>Quillbrook: %1 goes through the per-book launcher: %2</source>
        <translation>Quillbrook: %1 geht über den Einzelbuch-Starter: %2</translation>
    </message>
    <message>
        <source>Quillbrook: the books of this run that have not started go through the per-book launcher, not the warm converter: %1</source>
        <translation>Quillbrook: Die noch nicht begonnenen Bücher dieses Durchlaufs gehen über den Einzelbuch-Starter, nicht über den vorgeladenen Konverter: %1</translation>
    </message>
    <message>
        <source>cannot be examined (%1)</source>
        <translation>kann nicht geprüft werden (%1)</translation>
    </message>
    <message>
        <source>is not a regular file</source>
        <translation>ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>is not in the settings format</source>
        <translation>hat nicht das Format der Einstellungen</translation>
    </message>
    <message>
        <source>The file is not a regular file</source>
        <translation>Die Datei ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>took longer than %1 minutes.</source>
        <translation>Dauerte länger als %1 Minuten.</translation>
    </message>
    <message>
        <source>used more than %1 MB of memory.</source>
        <translation>Brauchte mehr als %1 MB Arbeitsspeicher.</translation>
    </message>
    <message>
        <source>its file name is not valid UTF-8.</source>
        <translation>Sein Dateiname ist kein gültiges UTF-8.</translation>
    </message>
    <message>
        <source>The converter&apos;s messages were not kept: %1 is a link or not a folder of the user&apos;s own.</source>
        <translation>Die Meldungen des Konverters wurden nicht aufbewahrt: %1 ist eine Verknüpfung oder kein eigener Ordner des Benutzers.</translation>
    </message>
    <message>
        <source>No temporary folder is safe to use: %1, and no private folder of the user&apos;s own can be made</source>
        <translation>Kein temporärer Ordner ist sicher nutzbar: %1, und kein privater Ordner des Benutzers kann angelegt werden</translation>
    </message>
    <message>
        <source>%1 is not the user&apos;s own private folder</source>
        <translation>%1 ist nicht der eigene private Ordner des Benutzers</translation>
    </message>
    <message>
        <source>Quillbrook: the temporary folder is not used, because %1; the working files go into %2.</source>
        <translation>Quillbrook: Der temporäre Ordner wird nicht benutzt, weil %1; die Arbeitsdateien kommen nach %2.</translation>
    </message>
    <message>
        <source>%1 cannot be examined (%2)</source>
        <translation>%1 kann nicht geprüft werden (%2)</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>%1 belongs to another user</source>
        <translation>%1 gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>other users can write in %1, which has no sticky bit</source>
        <translation>andere Benutzer können in %1 schreiben, das kein Sticky-Bit hat</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 existiert nicht</translation>
    </message>
    <message>
        <source>the output folder %1 cannot be written (%2).</source>
        <translation>In den Ausgabeordner %1 kann nicht geschrieben werden (%2).</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; belongs to another user, who could replace what is saved in it.</source>
        <translation>Der Ordner „%1“ gehört einem anderen Benutzer, der ersetzen könnte, was darin gespeichert wird.</translation>
    </message>
    <message>
        <source>Quillbrook: the settings file %1 %2; the defaults are used instead.</source>
        <translation>Quillbrook: Die Einstellungsdatei %1 %2; stattdessen gelten die Standardwerte.</translation>
    </message>
    <message numerus="yes">
        <source>%n files were skipped, because they failed before and have not changed.</source>
        <translation>
            <numerusform>%n Datei wurde übersprungen, weil sie schon fehlschlug und sich nicht geändert hat.</numerusform>
            <numerusform>%n Dateien wurden übersprungen, weil sie schon fehlschlugen und sich nicht geändert haben.</numerusform>
        </translation>
    </message>
    <message>
        <source>Leaves out a book that failed in an earlier run and has not changed since</source>
        <translation>Lässt ein Buch aus, das in einem früheren Durchlauf fehlschlug und sich seither nicht geändert hat</translation>
    </message>
    <message>
        <source>--watch and --convert are two different ways to run; give one.</source>
        <translation>--watch und --convert sind zwei verschiedene Arten zu laufen; bitte eine angeben.</translation>
    </message>
    <message>
        <source>--watch watches folders; --files-from is used only with --convert.</source>
        <translation>--watch beobachtet Ordner; --files-from gilt nur zusammen mit --convert.</translation>
    </message>
    <message>
        <source>--files-from takes a file, or - for standard input.</source>
        <translation>--files-from nimmt eine Datei, oder - für die Standardeingabe.</translation>
    </message>
    <message>
        <source>--null is used only with --files-from.</source>
        <translation>--null gilt nur zusammen mit --files-from.</translation>
    </message>
    <message>
        <source>--shard takes K/N, a share K from 1 to N, as in 2/4.</source>
        <translation>--shard nimmt K/N, einen Teil K von 1 bis N, etwa 2/4.</translation>
    </message>
    <message>
        <source>The list of files &quot;%1&quot; cannot be read: %2.</source>
        <translation>Die Dateiliste „%1“ kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>Skip books that failed before, unless changed</source>
        <translation>Fehlgeschlagene Bücher überspringen, außer geänderte</translation>
    </message>
    <message>
        <source>it failed before and has not changed.</source>
        <translation>Es schlug schon fehl und hat sich nicht geändert.</translation>
    </message>
    <message>
        <source>its EPUB is newer than the book.</source>
        <translation>Sein EPUB ist neuer als das Buch.</translation>
    </message>
    <message>
        <source>the program was ended by a signal.</source>
        <translation>Das Programm wurde durch ein Signal beendet.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be watched: %2.</source>
        <translation>Der Ordner %1 kann nicht beobachtet werden: %2.</translation>
    </message>
    <message>
        <source>%1 is no folder to watch.</source>
        <translation>%1 ist kein Ordner, der beobachtet werden kann.</translation>
    </message>
    <message>
        <source>The folders cannot be watched: %1.</source>
        <translation>Die Ordner können nicht beobachtet werden: %1.</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Wird konvertiert</translation>
    </message>
    <message>
        <source>Converted as %1</source>
        <translation>Umgewandelt als %1</translation>
    </message>
    <message>
        <source>Converted</source>
        <translation>Umgewandelt</translation>
    </message>
    <message>
        <source>Converted, looks damaged</source>
        <translation>Umgewandelt, scheint beschädigt</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The calibre option %1 is not one that calibre&apos;s ebook-convert knows for a MOBI to EPUB conversion.</source>
        <translation>Die calibre-Option %1 kennt calibres ebook-convert für eine Konvertierung von MOBI in EPUB nicht.</translation>
    </message>
    <message>
        <source>The calibre option %1 needs a value.</source>
        <translation>Die calibre-Option %1 braucht einen Wert.</translation>
    </message>
    <message>
        <source>The calibre option %1 takes no value.</source>
        <translation>Die calibre-Option %1 nimmt keinen Wert.</translation>
    </message>
    <message>
        <source>The calibre options could not be checked: calibre&apos;s ebook-convert did not list its options (%1).</source>
        <translation>Die calibre-Optionen konnten nicht geprüft werden: calibres ebook-convert hat seine Optionen nicht aufgeführt (%1).</translation>
    </message>
    <message>
        <source>exit status %1</source>
        <translation>Exit-Status %1</translation>
    </message>
    <message>
        <source>The calibre options could not be read: a quote is not closed.</source>
        <translation>Die calibre-Optionen konnten nicht gelesen werden: Ein Anführungszeichen ist nicht geschlossen.</translation>
    </message>
    <message>
        <source>EPUB %1</source>
        <translation>EPUB %1</translation>
    </message>
    <message>
        <source>calibre options: %1</source>
        <translation>calibre-Optionen: %1</translation>
    </message>
    <message>
        <source>EPUB names: %1</source>
        <translation>EPUB-Namen: %1</translation>
    </message>
    <message>
        <source>The name template has a { without its }.</source>
        <translation>Die Namensvorlage hat eine { ohne ihre }.</translation>
    </message>
    <message>
        <source>The name template names an unknown field, %1.</source>
        <translation>Die Namensvorlage nennt ein unbekanntes Feld, %1.</translation>
    </message>
    <message>
        <source>Open EPUB</source>
        <translation>EPUB öffnen</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <source>Open Log</source>
        <translation>Protokoll öffnen</translation>
    </message>
    <message>
        <source>Retry Failed Books</source>
        <translation>Fehlgeschlagene Bücher erneut versuchen</translation>
    </message>
    <message>
        <source>Remove Converted Books</source>
        <translation>Umgewandelte Bücher entfernen</translation>
    </message>
    <message>
        <source>Copy Report</source>
        <translation>Bericht kopieren</translation>
    </message>
    <message>
        <source>%1 no longer exists.</source>
        <translation>%1 existiert nicht mehr.</translation>
    </message>
    <message>
        <source>No program could open %1.</source>
        <translation>Kein Programm konnte %1 öffnen.</translation>
    </message>
    <message>
        <source>Usage: quillbrook [--new-window] [FILE|FOLDER]...
       quillbrook --convert [--output DIR] [--keep-subfolders] [--skip-converted]
                  [--jobs N] [--extension EXT] [--files-from FILE [--null]]
                  [--shard K/N] [--skip-failed] [--json] [--quiet]
                  [--epub-version 2|3] [--calibre-options OPTIONS]
                  [--name-template TEMPLATE] [FILE|FOLDER]...
       quillbrook --watch [the same options but --files-from] FOLDER...
Converts MOBI e-books into EPUB with calibre, many at a time.

Opens the window and adds the files and folders given to its list, as a drop
of them on the list does. A folder adds every file of its tree that has one of
the extensions last entered for &quot;Add All MOBI File(s) In Folder&quot; (at first
mobi).
When the program already runs for this user on this display, the files and
folders go to that window instead, which comes to the front.

With --convert there is no window and no display is needed: the files given,
and the files of each folder&apos;s tree that have one of the extensions EXT, are
converted at once. One line per book goes to standard error as it ends, and
the final message to standard output. The exit status is 0 when every book
was converted or skipped, 1 when one failed, 2 for a mistake in the options,
and 128 plus the signal&apos;s number when a signal stopped the run.

With --watch the books in the folders that are not converted yet are
converted, then every book that arrives in their trees once it is complete,
until SIGTERM or SIGINT ends the program with status 0.

Options:
  --new-window        Open a separate window even when the program already runs.
  --convert           Convert without a window.
  --output DIR        Save the EPUB files in DIR (which must exist), not
                      beside their books.
  --keep-subfolders   Under DIR, keep each book&apos;s path below the folder given.
  --skip-converted    Skip a book whose EPUB is newer than the book.
  --jobs N            Run N converters at once (1 to 16).
  --extension EXT     Take the files with extension EXT from folders (mobi);
                      several are separated by commas, as in mobi,azw3.
  --files-from FILE   Also convert the files and folders listed in FILE, one a
                      line (- for standard input).
  --null              The list of --files-from is NUL-separated (find -print0).
  --shard K/N         Convert only the K-th of N shares of the books, chosen by
                      their paths below the folder given: N machines with
                      K = 1..N convert every book exactly once.
  --skip-failed       Skip a book that failed before and has not changed.
  --json              Write one JSON object per book and a summary to standard
                      output; the final message goes to standard error.
  --quiet             Print only failures and the final counts.
  --epub-version V    Make EPUB 2 (the default, most compatible) or EPUB 3.
  --calibre-options OPTIONS
                      Give calibre&apos;s ebook-convert these options too, split
                      into words as a shell splits them, as in
                      &quot;--no-default-epub-cover --base-font-size 12&quot;.
  --name-template TEMPLATE
                      Name each EPUB from its book&apos;s metadata, as in
                      &quot;{author}/{title}&quot; (a / makes sub-folders). Fields:
                      {title} {author} {authors} {series} {series_index}
                      {year} {language} {publisher} {filename}.
  --watch             Convert the books that arrive in the folders, until
                      SIGTERM or SIGINT.
  -h, --help          Show this help and exit.
  -v, --version       Show the version and exit.
  --                  Take every argument after it as a file or folder.
</source>
        <translation>Aufruf: quillbrook [--new-window] [DATEI|ORDNER]...
        quillbrook --convert [--output ORDNER] [--keep-subfolders] [--skip-converted]
                   [--jobs N] [--extension ENDUNG] [--files-from DATEI [--null]]
                   [--shard K/N] [--skip-failed] [--json] [--quiet]
                   [--epub-version 2|3] [--calibre-options OPTIONEN]
                   [--name-template VORLAGE] [DATEI|ORDNER]...
        quillbrook --watch [dieselben Optionen außer --files-from] ORDNER...
Konvertiert MOBI-E-Books mit calibre in EPUB, viele auf einmal.

Öffnet das Fenster und fügt die angegebenen Dateien und Ordner seiner Liste
hinzu, wie wenn man sie auf die Liste zieht. Ein Ordner fügt jede Datei seines
Baums hinzu, die eine der Endungen hat, die zuletzt für „MOBI-Ordner
hinzufügen“ eingegeben wurden (anfangs mobi).
Läuft das Programm für diesen Benutzer auf diesem Bildschirm schon, gehen die
Dateien und Ordner stattdessen an jenes Fenster, das nach vorn kommt.

Mit --convert gibt es kein Fenster, und es wird kein Bildschirm gebraucht: die
angegebenen Dateien und die Dateien im Baum jedes Ordners, die eine der Endungen
ENDUNG haben, werden sofort konvertiert. Für jedes Buch geht bei seinem Ende
eine Zeile auf die Standardfehlerausgabe, die Schlussmeldung auf die
Standardausgabe. Der Exit-Status ist 0, wenn jedes Buch konvertiert oder
übersprungen wurde, 1, wenn eines fehlschlug, 2 bei einem Fehler in den
Optionen, und 128 plus die Nummer des Signals, wenn ein Signal den Lauf beendete.

Mit --watch werden die noch nicht konvertierten Bücher der Ordner konvertiert,
danach jedes Buch, das in ihren Bäumen ankommt, sobald es vollständig ist, bis
SIGTERM oder SIGINT das Programm mit dem Status 0 beendet.

Optionen:
  --new-window         Ein eigenes Fenster öffnen, auch wenn das Programm schon läuft.
  --convert            Ohne Fenster konvertieren.
  --output ORDNER      Die EPUB-Dateien in ORDNER speichern (der existieren muss),
                       nicht neben ihren Büchern.
  --keep-subfolders    Unter ORDNER den Pfad jedes Buchs unterhalb des
                       angegebenen Ordners beibehalten.
  --skip-converted     Ein Buch überspringen, dessen EPUB neuer ist als das Buch.
  --jobs N             N Konverter gleichzeitig laufen lassen (1 bis 16).
  --extension ENDUNG   Aus Ordnern die Dateien mit der Endung ENDUNG nehmen (mobi);
                       mehrere werden durch Kommas getrennt, etwa mobi,azw3.
  --files-from DATEI   Auch die in DATEI aufgeführten Dateien und Ordner
                       konvertieren, einer pro Zeile (- für die Standardeingabe).
  --null               Die Liste von --files-from ist durch NUL getrennt
                       (find -print0).
  --shard K/N          Nur den K-ten von N Teilen der Bücher konvertieren, gewählt
                       nach ihren Pfaden unter dem angegebenen Ordner: N Rechner
                       mit K = 1..N konvertieren jedes Buch genau einmal.
  --skip-failed        Ein Buch überspringen, das schon fehlschlug und sich seither
                       nicht geändert hat.
  --json               Ein JSON-Objekt pro Buch und eine Zusammenfassung auf die
                       Standardausgabe schreiben; die Schlussmeldung geht auf die
                       Standardfehlerausgabe.
  --quiet              Nur Fehlschläge und die Schlusszahlen ausgeben.
  --epub-version V     EPUB 2 (Vorgabe, am besten verträglich) oder EPUB 3 erzeugen.
  --calibre-options OPTIONEN
                       Diese Optionen auch an calibres ebook-convert geben, in
                       Wörter geteilt wie von einer Shell, wie in
                       &quot;--no-default-epub-cover --base-font-size 12&quot;.
  --name-template VORLAGE
                       Jede EPUB nach den Metadaten ihres Buchs benennen, wie in
                       &quot;{author}/{title}&quot; (ein / legt Unterordner an). Felder:
                       {title} {author} {authors} {series} {series_index}
                       {year} {language} {publisher} {filename}.
  --watch              Die Bücher konvertieren, die in den Ordnern ankommen, bis
                       SIGTERM oder SIGINT.
  -h, --help           Diese Hilfe zeigen und beenden.
  -v, --version        Die Version zeigen und beenden.
  --                   Jedes folgende Argument als Datei oder Ordner nehmen.
</translation>
    </message>
    <message>
        <source>--epub-version takes 2 or 3.</source>
        <translation>--epub-version nimmt 2 oder 3.</translation>
    </message>
    <message>
        <source>--calibre-options has a quote that is not closed.</source>
        <translation>--calibre-options hat ein Anführungszeichen, das nicht geschlossen ist.</translation>
    </message>
    <message>
        <source>EPUB version:</source>
        <translation>EPUB-Version:</translation>
    </message>
    <message>
        <source>Name EPUB files by:</source>
        <translation>EPUB-Dateien benennen nach:</translation>
    </message>
    <message>
        <source>Other calibre options:</source>
        <translation>Weitere calibre-Optionen:</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>EPUB 2 (most compatible)</source>
        <translation>EPUB 2 (am besten verträglich)</translation>
    </message>
    <message>
        <source>EPUB 3</source>
        <translation>EPUB 3</translation>
    </message>
    <message>
        <source>the book&apos;s file name</source>
        <translation>dem Dateinamen des Buchs</translation>
    </message>
    <message>
        <source>Empty: the book&apos;s file name. Fields: {title} {author} {authors} {series} {series_index} {year} {language} {publisher} {filename}; a / makes sub-folders.</source>
        <translation>Leer: der Dateiname des Buchs. Felder: {title} {author} {authors} {series} {series_index} {year} {language} {publisher} {filename}; ein / legt Unterordner an.</translation>
    </message>
    <message>
        <source>Options for calibre&apos;s ebook-convert, as in --no-default-epub-cover</source>
        <translation>Optionen für calibres ebook-convert, wie --no-default-epub-cover</translation>
    </message>
    <message numerus="yes">
        <source>%n books</source>
        <translation>
            <numerusform>%n Buch</numerusform>
            <numerusform>%n Bücher</numerusform>
        </translation>
    </message>
    <message>
        <source>It failed before and has not changed.</source>
        <translation>Es ist schon früher fehlgeschlagen und hat sich nicht geändert.</translation>
    </message>
    <message>
        <source>Its EPUB is newer than the book.</source>
        <translation>Sein EPUB ist neuer als das Buch.</translation>
    </message>
    <message>
        <source>, %1</source>
        <translation>, %1</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>weniger als eine Minute übrig</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>noch etwa %1 Min.</translation>
    </message>
    <message>
        <source>about %1 h %2 min left</source>
        <translation>noch etwa %1 Std. %2 Min.</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n books: %2 converted, %3 failed, %4 skipped</source>
        <translation>
            <numerusform>%1 von %n Buch: %2 konvertiert, %3 fehlgeschlagen, %4 übersprungen</numerusform>
            <numerusform>%1 von %n Büchern: %2 konvertiert, %3 fehlgeschlagen, %4 übersprungen</numerusform>
        </translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Abgebrochen.</translation>
    </message>
    <message numerus="yes">
        <source>%n files were not started, because the run was stopped.</source>
        <translation>
            <numerusform>%n Datei wurde nicht begonnen, weil der Durchlauf abgebrochen wurde.</numerusform>
            <numerusform>%n Dateien wurden nicht begonnen, weil der Durchlauf abgebrochen wurde.</numerusform>
        </translation>
    </message>
    <message>
        <source>were not converted.</source>
        <translation>wurden nicht konvertiert.</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>no channel for the converter server&apos;s requests could be made</source>
        <translation>es konnte kein Kanal für die Anfragen an den Konvertierungsserver angelegt werden</translation>
    </message>
</context>
</TS>
