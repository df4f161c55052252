<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Quillbrook</name>
    <message>
        <source>Invalid procedure call or argument</source>
        <translation>Argument ou appel de procédure incorrect</translation>
    </message>
    <message>
        <source>Overflow</source>
        <translation>Dépassement de capacité</translation>
    </message>
    <message>
        <source>Subscript out of range</source>
        <translation>L&apos;indice n&apos;appartient pas à la sélection</translation>
    </message>
    <message>
        <source>Type mismatch</source>
        <translation>Type incompatible</translation>
    </message>
    <message>
        <source>Error in loading DLL</source>
        <translation>Erreur lors du chargement de la DLL</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Fichier introuvable</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permission refusée</translation>
    </message>
    <message>
        <source>Path/File access error</source>
        <translation>Erreur d&apos;accès chemin/fichier</translation>
    </message>
    <message>
        <source>Path not found</source>
        <translation>Chemin d&apos;accès introuvable</translation>
    </message>
    <message>
        <source>Can&apos;t find DLL entry point</source>
        <translation>Point d&apos;entrée de DLL introuvable</translation>
    </message>
    <message>
        <source>Buffer too small</source>
        <translation>Mémoire tampon trop petite</translation>
    </message>
    <message>
        <source>Application-defined or object-defined error</source>
        <translation>Erreur définie par l&apos;application ou par l&apos;objet</translation>
    </message>
    <message>
        <source><byte value="xd"/><byte value="xd"/>Please email screenshot of this message to </source>
        <translation><byte value="xd"/><byte value="xd"/>Veuillez envoyer une capture d&apos;écran de ce message par e-mail à </translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Erreur d&apos;application</translation>
    </message>
    <message>
        <source>Object variable or With block variable not set</source>
        <translation>Variable objet ou variable de bloc With non définie</translation>
    </message>
    <message>
        <source>calibre&apos;s ebook-convert was not found</source>
        <translation>ebook-convert de calibre est introuvable</translation>
    </message>
    <message>
        <source>it was ended by signal %1</source>
        <translation>il a été arrêté par le signal %1</translation>
    </message>
    <message>
        <source>it ended with exit status %1</source>
        <translation>il s&apos;est terminé avec le code de sortie %1</translation>
    </message>
    <message>
        <source>the converter server could not be started (%1)</source>
        <translation>le serveur de conversion n&apos;a pas pu être démarré (%1)</translation>
    </message>
    <message>
        <source>the converter server gave an answer it should not (%1)</source>
        <translation>le serveur de conversion a donné une réponse inattendue (%1)</translation>
    </message>
    <message>
        <source>the converter server ended before it was ready: </source>
        <translation>le serveur de conversion s&apos;est terminé avant d&apos;être prêt&#xa0;: </translation>
    </message>
    <message>
        <source>the converter server ended: </source>
        <translation>le serveur de conversion s&apos;est terminé&#xa0;: </translation>
    </message>
    <message>
        <source>the converter server was not ready within %1 seconds</source>
        <translation>le serveur de conversion n&apos;était pas prêt au bout de %1 secondes</translation>
    </message>
    <message>
        <source>the converter server could not start it (%1)</source>
        <translation>le serveur de conversion n&apos;a pas pu démarrer la conversion du livre (%1)</translation>
    </message>
    <message>
        <source>the converter server took no request for it</source>
        <translation>le serveur de conversion n&apos;a accepté aucune demande pour le livre</translation>
    </message>
    <message>
        <source>Add File(s) - Hold Ctrl to select multiple files</source>
        <translation>Ajouter des fichiers – Maintenez Ctrl pour en sélectionner plusieurs</translation>
    </message>
    <message>
        <source>MOBI (*.mobi);;Kindle books (*.mobi *.azw *.azw3 *.prc)</source>
        <translation>MOBI (*.mobi);;Livres Kindle (*.mobi *.azw *.azw3 *.prc)</translation>
    </message>
    <message>
        <source>You&apos;ve selected too many files to add.<byte value="xd"/><byte value="xd"/>Please try adding via the &quot;Add All&quot; button.</source>
        <translation>Vous avez sélectionné trop de fichiers à ajouter.<byte value="xd"/><byte value="xd"/>Essayez plutôt le bouton «&#xa0;Ajouter les MOBI d&apos;un dossier&#xa0;».</translation>
    </message>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Saisissez l&apos;extension des fichiers à charger&#xa0;:<byte value="xd"/><byte value="xd"/>(* pour tous les fichiers, txt pour tous les fichiers txt, doc pour tous les fichiers doc, etc.)</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Veuillez choisir un dossier&#xa0;:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be added to the list completely:<byte value="xd"/>
%2</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;a pas pu être ajouté entièrement à la liste&#xa0;:<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Voulez-vous que ce logiciel ouvre le dossier où sont stockés ces fichiers d&apos;exemple (pour que vous puissiez les consulter avant de les utiliser)&#xa0;?</translation>
    </message>
    <message>
        <source>Corrupted data</source>
        <translation>Données corrompues</translation>
    </message>
    <message>
        <source>Corrupted data: a record ends in the middle of its content</source>
        <translation>Données corrompues&#xa0;: un enregistrement se termine au milieu de son contenu</translation>
    </message>
    <message>
        <source>Corrupted data: it declares sizes too large to be read</source>
        <translation>Données corrompues&#xa0;: elles déclarent des tailles trop grandes pour être lues</translation>
    </message>
    <message>
        <source>Unsupported document type</source>
        <translation>Type de document non pris en charge</translation>
    </message>
    <message>
        <source>Encrypted data that cannot be read</source>
        <translation>Données chiffrées illisibles</translation>
    </message>
    <message>
        <source>Data that cannot be read (libmobi error %1)</source>
        <translation>Données illisibles (erreur libmobi %1)</translation>
    </message>
    <message>
        <source>The file cannot be read: </source>
        <translation>Le fichier ne peut pas être lu&#xa0;: </translation>
    </message>
    <message>
        <source>These files were converted, but they look damaged, so their EPUB may be incomplete:</source>
        <translation>Ces fichiers ont été convertis, mais ils semblent endommagés&#xa0;; leur EPUB est peut-être incomplet&#xa0;:</translation>
    </message>
    <message>
        <source>The file ends at least %1 bytes early</source>
        <translation>Le fichier se termine au moins %1 octets trop tôt</translation>
    </message>
    <message>
        <source>Corrupted record table: </source>
        <translation>Table des enregistrements corrompue&#xa0;: </translation>
    </message>
    <message>
        <source>record %1 lies past the end of the file</source>
        <translation>l&apos;enregistrement %1 se trouve après la fin du fichier</translation>
    </message>
    <message>
        <source>record 0 starts inside the table</source>
        <translation>l&apos;enregistrement 0 commence dans la table</translation>
    </message>
    <message>
        <source>record %1 starts before record %2</source>
        <translation>l&apos;enregistrement %1 commence avant l&apos;enregistrement %2</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>Le fichier est vide</translation>
    </message>
    <message>
        <source>Stop converting? The files being converted now are stopped, and the files not yet started are not converted.</source>
        <translation>Arrêter la conversion&#xa0;? Les fichiers en cours de conversion sont interrompus, et les fichiers pas encore commencés ne sont pas convertis.</translation>
    </message>
    <message>
        <source>No files added.</source>
        <translation>Aucun fichier ajouté.</translation>
    </message>
    <message>
        <source>The converter could not be prepared: </source>
        <translation>Le convertisseur n&apos;a pas pu être préparé&#xa0;: </translation>
    </message>
    <message>
        <source>No save option is selected. Please select where to save the results.</source>
        <translation>Aucune option d&apos;enregistrement n&apos;est choisie. Veuillez choisir où enregistrer les résultats.</translation>
    </message>
    <message>
        <source>Folder does not exist. Please select another folder.</source>
        <translation>Le dossier n&apos;existe pas. Veuillez choisir un autre dossier.</translation>
    </message>
    <message>
        <source>no save option is selected.</source>
        <translation>aucune option d&apos;enregistrement n&apos;est choisie.</translation>
    </message>
    <message>
        <source>Processing: </source>
        <translation>Conversion en cours&#xa0;: </translation>
    </message>
    <message numerus="yes">
        <source> (and %n more)</source>
        <translation>
            <numerusform> (et %n autre)</numerusform>
            <numerusform> (et %n autres)</numerusform>
        </translation>
    </message>
    <message>
        <source>the file cannot be read.</source>
        <translation>le fichier ne peut pas être lu.</translation>
    </message>
    <message>
        <source>the file is missing.</source>
        <translation>le fichier est introuvable.</translation>
    </message>
    <message>
        <source>not a regular file.</source>
        <translation>ce n&apos;est pas un fichier ordinaire.</translation>
    </message>
    <message>
        <source>the converter was ended by signal SIG%1.</source>
        <translation>le convertisseur a été arrêté par le signal SIG%1.</translation>
    </message>
    <message>
        <source>the converter ended with exit status %1.</source>
        <translation>le convertisseur s&apos;est terminé avec le code de sortie %1.</translation>
    </message>
    <message>
        <source>the converter ended without writing the EPUB file.</source>
        <translation>le convertisseur s&apos;est terminé sans écrire le fichier EPUB.</translation>
    </message>
    <message>
        <source>the batch file could not be written: </source>
        <translation>le fichier de commandes n&apos;a pas pu être écrit&#xa0;: </translation>
    </message>
    <message>
        <source>the converter could not be started.</source>
        <translation>le convertisseur n&apos;a pas pu être démarré.</translation>
    </message>
    <message>
        <source>the converter could not be started (%1).</source>
        <translation>le convertisseur n&apos;a pas pu être démarré (%1).</translation>
    </message>
    <message>
        <source>something that is no folder stands in its place</source>
        <translation>quelque chose qui n&apos;est pas un dossier occupe sa place</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; could not be made (%2).</source>
        <translation>le dossier «&#xa0;%1&#xa0;» n&apos;a pas pu être créé (%2).</translation>
    </message>
    <message>
        <source>the book is locked with DRM (copy protection), which calibre does not remove</source>
        <translation>le livre est verrouillé par DRM (protection contre la copie), que calibre ne retire pas</translation>
    </message>
    <message>
        <source>the file is not a complete MOBI book</source>
        <translation>le fichier n&apos;est pas un livre MOBI complet</translation>
    </message>
    <message>
        <source>calibre ran out of memory</source>
        <translation>calibre a manqué de mémoire</translation>
    </message>
    <message>
        <source>calibre is not installed or could not start</source>
        <translation>calibre n&apos;est pas installé ou n&apos;a pas pu démarrer</translation>
    </message>
    <message>
        <source>the converter archive cannot be written (%1)</source>
        <translation>l&apos;archive du convertisseur ne peut pas être écrite (%1)</translation>
    </message>
    <message>
        <source>the setting WarmConverter is neither True nor False (%1)</source>
        <translation>le réglage WarmConverter n&apos;est ni True ni False (%1)</translation>
    </message>
    <message>
        <source>no folder can be made in %1</source>
        <translation>aucun dossier ne peut être créé dans %1</translation>
    </message>
    <message>
        <source>the converter could not be unpacked</source>
        <translation>le convertisseur n&apos;a pas pu être décompressé</translation>
    </message>
    <message>
        <source>the converter %1 is missing after unpacking</source>
        <translation>le convertisseur %1 manque après la décompression</translation>
    </message>
    <message>
        <source>no working folder can be made in %1 (%2)</source>
        <translation>aucun dossier de travail ne peut être créé dans %1 (%2)</translation>
    </message>
    <message>
        <source>These files were saved under another name, because an earlier file of this run has the same name:</source>
        <translation>Ces fichiers ont été enregistrés sous un autre nom, car un fichier précédent de cette conversion porte le même nom&#xa0;:</translation>
    </message>
    <message>
        <source>The converter&apos;s full messages about these files are in: </source>
        <translation>Les messages complets du convertisseur sur ces fichiers se trouvent dans&#xa0;: </translation>
    </message>
    <message>
        <source> Error: </source>
        <translation> Erreur&#xa0;: </translation>
    </message>
    <message>
        <source>stopped by the user.</source>
        <translation>arrêté par l&apos;utilisateur.</translation>
    </message>
    <message>
        <source>not converted, the run was stopped.</source>
        <translation>non converti, la conversion a été arrêtée.</translation>
    </message>
    <message>
        <source>the converter wrote nothing for %1 minutes and was stopped.</source>
        <translation>le convertisseur n&apos;a rien écrit pendant %1 minutes et a été arrêté.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Terminé.</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n files were converted.</source>
        <translation>
            <numerusform>Fichier converti&#xa0;: %1 sur %n.</numerusform>
            <numerusform>Fichiers convertis&#xa0;: %1 sur %n.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files were skipped, because their EPUB is newer than the book.</source>
        <translation>
            <numerusform>%n fichier a été ignoré, car son EPUB est plus récent que le livre.</numerusform>
            <numerusform>%n fichiers ont été ignorés, car leur EPUB est plus récent que le livre.</numerusform>
        </translation>
    </message>
    <message>
        <source>These files:</source>
        <translation>Ces fichiers&#xa0;:</translation>
    </message>
    <message>
        <source>the converter&apos;s result cannot be read</source>
        <translation>le résultat du convertisseur ne peut pas être lu</translation>
    </message>
    <message>
        <source>the result was replaced by another file while it was saved as %1</source>
        <translation>le résultat a été remplacé par un autre fichier pendant son enregistrement sous %1</translation>
    </message>
    <message>
        <source>the saved result %1 was replaced by another file at once</source>
        <translation>le résultat enregistré %1 a aussitôt été remplacé par un autre fichier</translation>
    </message>
    <message>
        <source>the result could not be saved as %1</source>
        <translation>le résultat n&apos;a pas pu être enregistré sous %1</translation>
    </message>
    <message>
        <source>the output folder %1 cannot be written</source>
        <translation>le dossier de sortie %1 n&apos;est pas accessible en écriture</translation>
    </message>
    <message>
        <source>Books to convert</source>
        <translation>Livres à convertir</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Progression de la conversion</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Dossier de sortie</translation>
    </message>
    <message>
        <source>The folder the EPUB files are saved in when &quot;Save results to this folder:&quot; is selected</source>
        <translation>Le dossier où sont enregistrés les fichiers EPUB lorsque «&#xa0;Enregistrer dans ce dossier&#xa0;:&#xa0;» est choisi</translation>
    </message>
    <message>
        <source>Choose output folder</source>
        <translation>Choisir le dossier de sortie</translation>
    </message>
    <message>
        <source>Saves a book added with a folder under its sub-folder of that folder</source>
        <translation>Enregistre un livre ajouté avec un dossier dans son sous-dossier de ce dossier</translation>
    </message>
    <message>
        <source>Leaves out a book whose EPUB file is newer than the book</source>
        <translation>Ignore un livre dont le fichier EPUB est plus récent que le livre</translation>
    </message>
    <message>
        <source>quillbrook: %1 Try &apos;quillbrook --help&apos;.
</source>
        <translation>quillbrook&#xa0;: %1 Essayez «&#xa0;quillbrook --help&#xa0;».
</translation>
    </message>
    <message>
        <source>--new-window opens a window; --convert has none.</source>
        <translation>--new-window ouvre une fenêtre&#xa0;; --convert n&apos;en a pas.</translation>
    </message>
    <message>
        <source>--convert needs at least one file or folder.</source>
        <translation>--convert demande au moins un fichier ou un dossier.</translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to %1.</source>
        <translation>--jobs prend un nombre de 1 à %1.</translation>
    </message>
    <message>
        <source>--extension takes an extension, such as mobi.</source>
        <translation>--extension prend une extension, comme mobi.</translation>
    </message>
    <message>
        <source>The output folder &quot;%1&quot; does not exist.</source>
        <translation>Le dossier de sortie «&#xa0;%1&#xa0;» n&apos;existe pas.</translation>
    </message>
    <message>
        <source>--%1 is used only with --convert.</source>
        <translation>--%1 ne s&apos;emploie qu&apos;avec --convert.</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.</source>
        <translation>Glissez-déposez des fichiers ici. Double-cliquez sur un élément pour le retirer. Déplacez la ligne | vers la droite, hors de la fenêtre, pour voir les noms complets.</translation>
    </message>
    <message>
        <source>Add MOBI File(s)</source>
        <translation>Ajouter des fichiers MOBI</translation>
    </message>
    <message>
        <source>Add All MOBI File(s) In Folder</source>
        <translation>Ajouter les MOBI d&apos;un dossier</translation>
    </message>
    <message>
        <source>Start Converting</source>
        <translation>Lancer la conversion</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Charger les fichiers d&apos;exemple</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Option d&apos;enregistrement</translation>
    </message>
    <message>
        <source>Save results in folder of original file</source>
        <translation>Enregistrer à côté de l&apos;original</translation>
    </message>
    <message>
        <source>Save results to this folder:</source>
        <translation>Enregistrer dans ce dossier&#xa0;:</translation>
    </message>
    <message>
        <source>Keep sub-folders</source>
        <translation>Conserver les sous-dossiers</translation>
    </message>
    <message>
        <source>Skip books already converted</source>
        <translation>Ignorer les livres déjà convertis</translation>
    </message>
    <message>
        <source>MOBI File(s)</source>
        <translation>Fichier(s) MOBI</translation>
    </message>
    <message>
        <source>Stop Converting</source>
        <translation>Arrêter la conversion</translation>
    </message>
    <message>
        <source>converted </source>
        <translation>converti </translation>
    </message>
    <message>
        <source>skipped </source>
        <translation>ignoré </translation>
    </message>
    <message>
        <source>failed </source>
        <translation>échec </translation>
    </message>
    <message numerus="yes">
        <source>%1: %2 of %n files converted</source>
        <translation>
            <numerusform>%1&#xa0;: fichier converti, %2 sur %n</numerusform>
            <numerusform>%1&#xa0;: fichiers convertis, %2 sur %n</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 could not be read (%2)</source>
        <translation>%1 n&apos;a pas pu être lu (%2)</translation>
    </message>
    <message>
        <source>%1 is not calibre&apos;s Python script</source>
        <translation>%1 n&apos;est pas le script Python de calibre</translation>
    </message>
    <message>
        <source>Quillbrook: %1 goes through the per-book launcher: %2</source>
        <translation>Quillbrook&#xa0;: %1 passe par le lanceur livre par livre&#xa0;: %2</translation>
    </message>
    <message>
        <source>Quillbrook: the books of this run that have not started go through the per-book launcher, not the warm converter: %1</source>
        <translation>Quillbrook&#xa0;: les livres de cette conversion pas encore commencés passent par le lanceur livre par livre, et non par le convertisseur préchargé&#xa0;: %1</translation>
    </message>
    <message>
        <source>cannot be examined (%1)</source>
        <translation>ne peut pas être examiné (%1)</translation>
    </message>
    <message>
        <source>is not a regular file</source>
        <translation>n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>ne peut pas être lu</translation>
    </message>
    <message>
        <source>is not in the settings format</source>
        <translation>n&apos;est pas au format des réglages</translation>
    </message>
    <message>
        <source>The file is not a regular file</source>
        <translation>Le fichier n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>took longer than %1 minutes.</source>
        <translation>a duré plus de %1 minutes.</translation>
    </message>
    <message>
        <source>used more than %1 MB of memory.</source>
        <translation>a utilisé plus de %1 Mo de mémoire.</translation>
    </message>
    <message>
        <source>its file name is not valid UTF-8.</source>
        <translation>son nom de fichier n&apos;est pas de l&apos;UTF-8 valide.</translation>
    </message>
    <message>
        <source>The converter&apos;s messages were not kept: %1 is a link or not a folder of the user&apos;s own.</source>
        <translation>Les messages du convertisseur n&apos;ont pas été conservés&#xa0;: %1 est un lien ou n&apos;est pas un dossier propre à l&apos;utilisateur.</translation>
    </message>
    <message>
        <source>No temporary folder is safe to use: %1, and no private folder of the user&apos;s own can be made</source>
        <translation>Aucun dossier temporaire n&apos;est sûr&#xa0;: %1, et aucun dossier privé de l&apos;utilisateur ne peut être créé</translation>
    </message>
    <message>
        <source>%1 is not the user&apos;s own private folder</source>
        <translation>%1 n&apos;est pas le dossier privé de l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Quillbrook: the temporary folder is not used, because %1; the working files go into %2.</source>
        <translation>Quillbrook&#xa0;: le dossier temporaire n&apos;est pas utilisé, car %1&#xa0;; les fichiers de travail vont dans %2.</translation>
    </message>
    <message>
        <source>%1 cannot be examined (%2)</source>
        <translation>%1 ne peut pas être examiné (%2)</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 n&apos;est pas un dossier</translation>
    </message>
    <message>
        <source>%1 belongs to another user</source>
        <translation>%1 appartient à un autre utilisateur</translation>
    </message>
    <message>
        <source>other users can write in %1, which has no sticky bit</source>
        <translation>d&apos;autres utilisateurs peuvent écrire dans %1, qui n&apos;a pas de bit sticky</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 n&apos;existe pas</translation>
    </message>
    <message>
        <source>the output folder %1 cannot be written (%2).</source>
        <translation>le dossier de sortie %1 n&apos;est pas accessible en écriture (%2).</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; belongs to another user, who could replace what is saved in it.</source>
        <translation>le dossier «&#xa0;%1&#xa0;» appartient à un autre utilisateur, qui pourrait remplacer ce qui y est enregistré.</translation>
    </message>
    <message>
        <source>Quillbrook: the settings file %1 %2; the defaults are used instead.</source>
        <translation>Quillbrook&#xa0;: le fichier de réglages %1 %2&#xa0;; les valeurs par défaut sont utilisées à la place.</translation>
    </message>
    <message numerus="yes">
        <source>%n files were skipped, because they failed before and have not changed.</source>
        <translation>
            <numerusform>%n fichier a été ignoré, car il a déjà échoué et n&apos;a pas changé.</numerusform>
            <numerusform>%n fichiers ont été ignorés, car ils ont déjà échoué et n&apos;ont pas changé.</numerusform>
        </translation>
    </message>
    <message>
        <source>Leaves out a book that failed in an earlier run and has not changed since</source>
        <translation>Ignore un livre qui a échoué lors d&apos;une conversion précédente et n&apos;a pas changé depuis</translation>
    </message>
    <message>
        <source>--watch and --convert are two different ways to run; give one.</source>
        <translation>--watch et --convert sont deux façons différentes de fonctionner&#xa0;; donnez-en une.</translation>
    </message>
    <message>
        <source>--watch watches folders; --files-from is used only with --convert.</source>
        <translation>--watch surveille des dossiers&#xa0;; --files-from ne s&apos;emploie qu&apos;avec --convert.</translation>
    </message>
    <message>
        <source>--files-from takes a file, or - for standard input.</source>
        <translation>--files-from prend un fichier, ou - pour l&apos;entrée standard.</translation>
    </message>
    <message>
        <source>--null is used only with --files-from.</source>
        <translation>--null ne s&apos;emploie qu&apos;avec --files-from.</translation>
    </message>
    <message>
        <source>--shard takes K/N, a share K from 1 to N, as in 2/4.</source>
        <translation>--shard prend K/N, une part K de 1 à N, comme 2/4.</translation>
    </message>
    <message>
        <source>The list of files &quot;%1&quot; cannot be read: %2.</source>
        <translation>La liste de fichiers «&#xa0;%1&#xa0;» ne peut pas être lue&#xa0;: %2.</translation>
    </message>
    <message>
        <source>Skip books that failed before, unless changed</source>
        <translation>Ignorer les livres déjà en échec, sauf modifiés</translation>
    </message>
    <message>
        <source>it failed before and has not changed.</source>
        <translation>il a déjà échoué et n&apos;a pas changé.</translation>
    </message>
    <message>
        <source>its EPUB is newer than the book.</source>
        <translation>son EPUB est plus récent que le livre.</translation>
    </message>
    <message>
        <source>the program was ended by a signal.</source>
        <translation>le programme a été arrêté par un signal.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be watched: %2.</source>
        <translation>Le dossier %1 ne peut pas être surveillé&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 is no folder to watch.</source>
        <translation>%1 n&apos;est pas un dossier à surveiller.</translation>
    </message>
    <message>
        <source>The folders cannot be watched: %1.</source>
        <translation>Les dossiers ne peuvent pas être surveillés&#xa0;: %1.</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>En attente</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Conversion en cours</translation>
    </message>
    <message>
        <source>Converted as %1</source>
        <translation>Converti sous %1</translation>
    </message>
    <message>
        <source>Converted</source>
        <translation>Converti</translation>
    </message>
    <message>
        <source>Converted, looks damaged</source>
        <translation>Converti, semble endommagé</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Ignoré</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>The calibre option %1 is not one that calibre&apos;s ebook-convert knows for a MOBI to EPUB conversion.</source>
        <translation>L&apos;option de calibre %1 n&apos;est pas une option que ebook-convert de calibre connaît pour une conversion de MOBI en EPUB.</translation>
    </message>
    <message>
        <source>The calibre option %1 needs a value.</source>
        <translation>L&apos;option de calibre %1 demande une valeur.</translation>
    </message>
    <message>
        <source>The calibre option %1 takes no value.</source>
        <translation>L&apos;option de calibre %1 ne prend pas de valeur.</translation>
    </message>
    <message>
        <source>The calibre options could not be checked: calibre&apos;s ebook-convert did not list its options (%1).</source>
        <translation>Les options de calibre n&apos;ont pas pu être vérifiées&#xa0;: ebook-convert de calibre n&apos;a pas donné la liste de ses options (%1).</translation>
    </message>
    <message>
        <source>exit status %1</source>
        <translation>code de sortie %1</translation>
    </message>
    <message>
        <source>The calibre options could not be read: a quote is not closed.</source>
        <translation>Les options de calibre n&apos;ont pas pu être lues&#xa0;: un guillemet n&apos;est pas fermé.</translation>
    </message>
    <message>
        <source>EPUB %1</source>
        <translation>EPUB %1</translation>
    </message>
    <message>
        <source>calibre options: %1</source>
        <translation>options de calibre&#xa0;: %1</translation>
    </message>
    <message>
        <source>EPUB names: %1</source>
        <translation>noms des EPUB&#xa0;: %1</translation>
    </message>
    <message>
        <source>The name template has a { without its }.</source>
        <translation>Le modèle de nom a une { sans sa }.</translation>
    </message>
    <message>
        <source>The name template names an unknown field, %1.</source>
        <translation>Le modèle de nom nomme un champ inconnu, %1.</translation>
    </message>
    <message>
        <source>Open EPUB</source>
        <translation>Ouvrir l&apos;EPUB</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Afficher dans le dossier</translation>
    </message>
    <message>
        <source>Open Log</source>
        <translation>Ouvrir le journal</translation>
    </message>
    <message>
        <source>Retry Failed Books</source>
        <translation>Réessayer les livres en échec</translation>
    </message>
    <message>
        <source>Remove Converted Books</source>
        <translation>Retirer les livres convertis</translation>
    </message>
    <message>
        <source>Copy Report</source>
        <translation>Copier le rapport</translation>
    </message>
    <message>
        <source>%1 no longer exists.</source>
        <translation>%1 n&apos;existe plus.</translation>
    </message>
    <message>
        <source>No program could open %1.</source>
        <translation>Aucun programme n&apos;a pu ouvrir %1.</translation>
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
        <translation>Usage&#xa0;: quillbrook [--new-window] [FICHIER|DOSSIER]...
         quillbrook --convert [--output DOSSIER] [--keep-subfolders] [--skip-converted]
                    [--jobs N] [--extension EXT] [--files-from FICHIER [--null]]
                    [--shard K/N] [--skip-failed] [--json] [--quiet]
                    [--epub-version 2|3] [--calibre-options OPTIONS]
                    [--name-template MODÈLE] [FICHIER|DOSSIER]...
         quillbrook --watch [les mêmes options sauf --files-from] DOSSIER...
Convertit des livres numériques MOBI en EPUB avec calibre, plusieurs à la fois.

Ouvre la fenêtre et ajoute à sa liste les fichiers et dossiers donnés, comme
s&apos;ils y étaient déposés. Un dossier ajoute chaque fichier de son arborescence
qui porte l&apos;une des extensions saisies en dernier pour «&#xa0;Ajouter les MOBI d&apos;un
dossier&#xa0;» (au départ mobi).
Si le programme tourne déjà pour cet utilisateur sur cet écran, les fichiers et
dossiers vont à cette fenêtre, qui passe au premier plan.

Avec --convert, il n&apos;y a pas de fenêtre et aucun écran n&apos;est nécessaire&#xa0;: les
fichiers donnés, et les fichiers de l&apos;arborescence de chaque dossier qui portent
l&apos;une des extensions EXT, sont convertis aussitôt. Une ligne par livre va sur la
sortie d&apos;erreur à la fin de sa conversion, et le message final sur la sortie
standard. Le code de sortie vaut 0 si chaque livre a été converti ou ignoré, 1
si l&apos;un a échoué, 2 pour une erreur dans les options, et 128 plus le numéro du
signal si un signal a arrêté la conversion.

Avec --watch, les livres des dossiers pas encore convertis le sont, puis chaque
livre qui arrive dans leurs arborescences une fois complet, jusqu&apos;à ce que
SIGTERM ou SIGINT arrête le programme avec le code 0.

Options&#xa0;:
  --new-window        Ouvrir une fenêtre à part même si le programme tourne déjà.
  --convert           Convertir sans fenêtre.
  --output DOSSIER    Enregistrer les fichiers EPUB dans DOSSIER (qui doit
                      exister), et non à côté de leurs livres.
  --keep-subfolders   Sous DOSSIER, garder le chemin de chaque livre sous le
                      dossier donné.
  --skip-converted    Ignorer un livre dont l&apos;EPUB est plus récent que le livre.
  --jobs N            Faire tourner N convertisseurs à la fois (1 à 16).
  --extension EXT     Prendre dans les dossiers les fichiers d&apos;extension EXT (mobi)&#xa0;;
                      plusieurs sont séparées par des virgules, comme mobi,azw3.
  --files-from FICHIER
                      Convertir aussi les fichiers et dossiers listés dans FICHIER,
                      un par ligne (- pour l&apos;entrée standard).
  --null              La liste de --files-from est séparée par des NUL
                      (find -print0).
  --shard K/N         Ne convertir que la K-ième de N parts des livres, choisies
                      selon leurs chemins sous le dossier donné&#xa0;: N machines
                      avec K = 1..N convertissent chaque livre une seule fois.
  --skip-failed       Ignorer un livre qui a déjà échoué et n&apos;a pas changé depuis.
  --json              Écrire un objet JSON par livre et un résumé sur la sortie
                      standard&#xa0;; le message final va sur la sortie d&apos;erreur.
  --quiet             N&apos;afficher que les échecs et les totaux finaux.
  --epub-version V    Produire de l&apos;EPUB 2 (par défaut, le plus compatible) ou de
                      l&apos;EPUB 3.
  --calibre-options OPTIONS
                      Donner aussi ces options à ebook-convert de calibre,
                      découpées en mots comme le fait un shell, comme dans
                      «&#xa0;--no-default-epub-cover --base-font-size 12&#xa0;».
  --name-template MODÈLE
                      Nommer chaque EPUB d&apos;après les métadonnées de son livre,
                      comme dans «&#xa0;{author}/{title}&#xa0;» (un / crée des
                      sous-dossiers). Champs&#xa0;: {title} {author} {authors}
                      {series} {series_index} {year} {language} {publisher}
                      {filename}.
  --watch             Convertir les livres qui arrivent dans les dossiers, jusqu&apos;à
                      SIGTERM ou SIGINT.
  -h, --help          Afficher cette aide et quitter.
  -v, --version       Afficher la version et quitter.
  --                  Prendre chaque argument qui suit comme fichier ou dossier.
</translation>
    </message>
    <message>
        <source>--epub-version takes 2 or 3.</source>
        <translation>--epub-version prend 2 ou 3.</translation>
    </message>
    <message>
        <source>--calibre-options has a quote that is not closed.</source>
        <translation>--calibre-options a un guillemet qui n&apos;est pas fermé.</translation>
    </message>
    <message>
        <source>EPUB version:</source>
        <translation>Version EPUB&#xa0;:</translation>
    </message>
    <message>
        <source>Name EPUB files by:</source>
        <translation>Nommer les fichiers EPUB d&apos;après&#xa0;:</translation>
    </message>
    <message>
        <source>Other calibre options:</source>
        <translation>Autres options de calibre&#xa0;:</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>EPUB 2 (most compatible)</source>
        <translation>EPUB 2 (le plus compatible)</translation>
    </message>
    <message>
        <source>EPUB 3</source>
        <translation>EPUB 3</translation>
    </message>
    <message>
        <source>the book&apos;s file name</source>
        <translation>le nom de fichier du livre</translation>
    </message>
    <message>
        <source>Empty: the book&apos;s file name. Fields: {title} {author} {authors} {series} {series_index} {year} {language} {publisher} {filename}; a / makes sub-folders.</source>
        <translation>Vide&#xa0;: le nom de fichier du livre. Champs&#xa0;: {title} {author} {authors} {series} {series_index} {year} {language} {publisher} {filename}&#xa0;; un / crée des sous-dossiers.</translation>
    </message>
    <message>
        <source>Options for calibre&apos;s ebook-convert, as in --no-default-epub-cover</source>
        <translation>Options pour ebook-convert de calibre, comme --no-default-epub-cover</translation>
    </message>
    <message numerus="yes">
        <source>%n books</source>
        <translation>
            <numerusform>%n livre</numerusform>
            <numerusform>%n livres</numerusform>
        </translation>
    </message>
    <message>
        <source>It failed before and has not changed.</source>
        <translation>Il a échoué auparavant et n&apos;a pas changé.</translation>
    </message>
    <message>
        <source>Its EPUB is newer than the book.</source>
        <translation>Son EPUB est plus récent que le livre.</translation>
    </message>
    <message>
        <source>, %1</source>
        <translation>, %1</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>moins d&apos;une minute restante</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>environ %1 min restantes</translation>
    </message>
    <message>
        <source>about %1 h %2 min left</source>
        <translation>environ %1 h %2 min restantes</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n books: %2 converted, %3 failed, %4 skipped</source>
        <translation>
            <numerusform>%1 sur %n livre&#xa0;: %2 convertis, %3 en échec, %4 ignorés</numerusform>
            <numerusform>%1 sur %n livres&#xa0;: %2 convertis, %3 en échec, %4 ignorés</numerusform>
        </translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Arrêté.</translation>
    </message>
    <message numerus="yes">
        <source>%n files were not started, because the run was stopped.</source>
        <translation>
            <numerusform>%n fichier n&apos;a pas été commencé, car la conversion a été arrêtée.</numerusform>
            <numerusform>%n fichiers n&apos;ont pas été commencés, car la conversion a été arrêtée.</numerusform>
        </translation>
    </message>
    <message>
        <source>were not converted.</source>
        <translation>n&apos;ont pas été convertis.</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>no channel for the converter server&apos;s requests could be made</source>
        <translation>aucun canal pour les requêtes du serveur de conversion n&apos;a pu être créé</translation>
    </message>
</context>
</TS>
