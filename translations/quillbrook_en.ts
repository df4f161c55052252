<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Quillbrook</name>
    <message numerus="yes">
        <source> (and %n more)</source>
        <translation>
            <numerusform> (and %n more)</numerusform>
            <numerusform> (and %n more)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n files were converted.</source>
        <translation>
            <numerusform>%1 of %n file was converted.</numerusform>
            <numerusform>%1 of %n files were converted.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files were skipped, because their EPUB is newer than the book.</source>
        <translation>
            <numerusform>%n file was skipped, because its EPUB is newer than the book.</numerusform>
            <numerusform>%n files were skipped, because their EPUB is newer than the book.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: %2 of %n files converted</source>
        <translation>
            <numerusform>%1: %2 of %n file converted</numerusform>
            <numerusform>%1: %2 of %n files converted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files were skipped, because they failed before and have not changed.</source>
        <translation>
            <numerusform>%n file was skipped, because it failed before and has not changed.</numerusform>
            <numerusform>%n files were skipped, because they failed before and have not changed.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n books</source>
        <translation>
            <numerusform>%n book</numerusform>
            <numerusform>%n books</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n books: %2 converted, %3 failed, %4 skipped</source>
        <translation>
            <numerusform>%1 of %n book: %2 converted, %3 failed, %4 skipped</numerusform>
            <numerusform>%1 of %n books: %2 converted, %3 failed, %4 skipped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files were not started, because the run was stopped.</source>
        <translation>
            <numerusform>%n file was not started, because the run was stopped.</numerusform>
            <numerusform>%n files were not started, because the run was stopped.</numerusform>
        </translation>
    </message>
</context>
</TS>
