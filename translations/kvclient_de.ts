<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutDlg</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Open Source Software Licenses</source>
        <translation>Open-Source-Softwarelizenzen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The open source software licenses were not found in %1.</source>
        <translation>Die Open-Source-Softwarelizenzen wurden in %1 nicht gefunden.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>The folder %1 could not be opened.</source>
        <translation>Der Ordner %1 konnte nicht geöffnet werden.</translation>
    </message>
</context>
<context>
    <name>BottomBarUI</name>
    <message>
        <source>Memory</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>Real-time alarms</source>
        <translation>Echtzeitalarme</translation>
    </message>
</context>
<context>
    <name>CMessageBox</name>
    <message>
        <source>Prompt later</source>
        <translation>Später erinnern</translation>
    </message>
    <message>
        <source>Close prompt</source>
        <translation>Hinweis schließen</translation>
    </message>
    <message numerus="yes">
        <source>and %n more alarms</source>
        <translation>
            <numerusform>und %n weiterer Alarm</numerusform>
            <numerusform>und %n weitere Alarme</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CWebComm</name>
    <message>
        <source>Audio Files (*.mp3 *.wav);;All Files (*)</source>
        <translation>Audiodateien (*.mp3 *.wav);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Video Files (*.avi *.mp4 *.mkv *.mov *.ts);;All Files (*)</source>
        <translation>Videodateien (*.avi *.mp4 *.mkv *.mov *.ts);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>CWebPageHelper</name>
    <message>
        <source>Device Configuration</source>
        <translation>Gerätekonfiguration</translation>
    </message>
    <message>
        <source>Device Configuration - %1</source>
        <translation>Gerätekonfiguration - %1</translation>
    </message>
</context>
<context>
    <name>ChangePasswordDlg</name>
    <message>
        <source>Change password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>8 to 16 characters, with a letter and a digit or special character.</source>
        <translation>8 bis 16 Zeichen, mit einem Buchstaben und einer Ziffer oder einem Sonderzeichen.</translation>
    </message>
    <message>
        <source>Old password</source>
        <translation>Altes Passwort</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Neues Passwort</translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation>Passwort bestätigen</translation>
    </message>
    <message>
        <source>Enter the old password.</source>
        <translation>Geben Sie das alte Passwort ein.</translation>
    </message>
    <message>
        <source>The passwords do not match.</source>
        <translation>Die Passwörter stimmen nicht überein.</translation>
    </message>
    <message>
        <source>The old password is wrong.</source>
        <translation>Das alte Passwort ist falsch.</translation>
    </message>
    <message>
        <source>Too many wrong passwords. Try again later.</source>
        <translation>Zu viele falsche Passwörter. Versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The password could not be changed.</source>
        <translation>Das Passwort konnte nicht geändert werden.</translation>
    </message>
</context>
<context>
    <name>ClientHost</name>
    <message>
        <source>Another program is using port %1. The local service cannot be reached.</source>
        <translation>Ein anderes Programm verwendet den Port %1. Der lokale Dienst ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The local service could not be started.</source>
        <translation>Der lokale Dienst konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>The local service stopped. It is being started again.</source>
        <translation>Der lokale Dienst wurde beendet. Er wird neu gestartet.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>The service said: %1</source>
        <translation>Meldung des Dienstes: %1</translation>
    </message>
    <message>
        <source>Close the program that uses port %1, or start the client with --port and a free port.</source>
        <translation>Beenden Sie das Programm, das den Port %1 verwendet, oder starten Sie den Client mit --port und einem freien Port.</translation>
    </message>
</context>
<context>
    <name>ConnectionBar</name>
    <message>
        <source>Connection to the local service lost. Reconnecting...</source>
        <translation>Verbindung zum lokalen Dienst verloren. Neue Verbindung wird aufgebaut...</translation>
    </message>
    <message>
        <source>Reconnected</source>
        <translation>Wieder verbunden</translation>
    </message>
    <message>
        <source>Not available while the connection to the local service is lost.</source>
        <translation>Nicht verfügbar, solange die Verbindung zum lokalen Dienst verloren ist.</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
</context>
<context>
    <name>ExportModel</name>
    <message>
        <source>The export was refused</source>
        <translation>Der Export wurde abgelehnt</translation>
    </message>
    <message>
        <source>The export failed</source>
        <translation>Der Export ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>The channel does not exist</source>
        <translation>Der Kanal existiert nicht</translation>
    </message>
    <message>
        <source>The end time must be after the start time</source>
        <translation>Die Endzeit muss nach der Startzeit liegen</translation>
    </message>
    <message>
        <source>The save folder must be a full path</source>
        <translation>Der Speicherordner muss ein vollständiger Pfad sein</translation>
    </message>
    <message>
        <source>This file is already being downloaded</source>
        <translation>Diese Datei wird bereits heruntergeladen</translation>
    </message>
    <message>
        <source>The save folder cannot be created or written</source>
        <translation>Der Speicherordner kann nicht angelegt oder beschrieben werden</translation>
    </message>
    <message>
        <source>The download was refused</source>
        <translation>Der Download wurde abgelehnt</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wartend</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Wird heruntergeladen</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Abgeschlossen</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>HomePageLanguage</name>
    <message>
        <source>Motion detected</source>
        <translation>Bewegung erkannt</translation>
    </message>
</context>
<context>
    <name>HomePageMenuBtn</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>HomePageUI</name>
    <message>
        <source>LivePlay</source>
        <translation>Live-Ansicht</translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Device Manage</source>
        <translation>Geräteverwaltung</translation>
    </message>
    <message>
        <source>Alarm Configuration</source>
        <translation>Alarmkonfiguration</translation>
    </message>
    <message>
        <source>EMap</source>
        <translation>E-Karte</translation>
    </message>
    <message>
        <source>AI Face</source>
        <translation>KI-Gesichtserkennung</translation>
    </message>
    <message>
        <source>Event Retrieval</source>
        <translation>Ereignissuche</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>TV Wall</source>
        <translation>Videowand</translation>
    </message>
    <message>
        <source>User Manage</source>
        <translation>Benutzerverwaltung</translation>
    </message>
    <message>
        <source>Record Schedule</source>
        <translation>Aufzeichnungsplan</translation>
    </message>
    <message>
        <source>Alarm Information</source>
        <translation>Alarminformationen</translation>
    </message>
    <message>
        <source>SystemLog</source>
        <translation>Systemprotokoll</translation>
    </message>
    <message>
        <source>Common Functions</source>
        <translation>Häufige Funktionen</translation>
    </message>
    <message>
        <source>BasicSettings</source>
        <translation>Grundeinstellungen</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>Keine Berechtigung</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>Download abgeschlossen</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download fehlgeschlagen</translation>
    </message>
    <message>
        <source>Unknown channel</source>
        <translation>Unbekannter Kanal</translation>
    </message>
    <message>
        <source>The local playback video disk is full</source>
        <translation>Der Datenträger für lokale Wiedergabevideos ist voll</translation>
    </message>
    <message>
        <source>Enabling the download feature will disable the preview.Continue?</source>
        <translation>Wenn Sie den Download aktivieren, wird die Live-Ansicht beendet. Fortfahren?</translation>
    </message>
    <message>
        <source>Enabling the download feature will disable remote playback.Continue?</source>
        <translation>Wenn Sie den Download aktivieren, wird die Wiedergabe beendet. Fortfahren?</translation>
    </message>
    <message>
        <source>Snapshot succeed</source>
        <translation>Schnappschuss erstellt</translation>
    </message>
    <message>
        <source>Record save successfully</source>
        <translation>Aufnahme erfolgreich gespeichert</translation>
    </message>
    <message>
        <source>File save successfully</source>
        <translation>Datei erfolgreich gespeichert</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Startseite</translation>
    </message>
</context>
<context>
    <name>HomeStatusStrip</name>
    <message numerus="yes">
        <source>%n channel(s) online</source>
        <translation>
            <numerusform>%n Kanal online</numerusform>
            <numerusform>%n Kanäle online</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n channel(s) offline</source>
        <translation>
            <numerusform>%n Kanal offline</numerusform>
            <numerusform>%n Kanäle offline</numerusform>
        </translation>
    </message>
    <message>
        <source>Devices online</source>
        <translation>Geräte online</translation>
    </message>
    <message>
        <source>Devices offline</source>
        <translation>Geräte offline</translation>
    </message>
    <message>
        <source>Unacknowledged alarms</source>
        <translation>Unbestätigte Alarme</translation>
    </message>
    <message>
        <source>Latest events</source>
        <translation>Neueste Ereignisse</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>Keine Berechtigung</translation>
    </message>
    <message>
        <source>The events could not be loaded</source>
        <translation>Die Ereignisse konnten nicht geladen werden</translation>
    </message>
    <message>
        <source>No events</source>
        <translation>Keine Ereignisse</translation>
    </message>
    <message>
        <source>Open Alarm Information</source>
        <translation>Alarminformationen öffnen</translation>
    </message>
</context>
<context>
    <name>HostApplication</name>
    <message>
        <source>Try &quot;kvclient --help&quot;.</source>
        <translation>Versuchen Sie „kvclient --help“.</translation>
    </message>
    <message>
        <source>The client already runs with this data folder. Its window has been brought to the front.</source>
        <translation>Der Client läuft bereits mit diesem Datenordner. Sein Fenster wurde in den Vordergrund geholt.</translation>
    </message>
</context>
<context>
    <name>HostDataDir</name>
    <message>
        <source>The data folder &quot;%1&quot; cannot be created.</source>
        <translation>Der Datenordner „%1“ kann nicht angelegt werden.</translation>
    </message>
</context>
<context>
    <name>HostOptions</name>
    <message>
        <source>The video management client.</source>
        <translation>Der Videomanagement-Client.</translation>
    </message>
    <message>
        <source>HTTP port of the local service (1 to 65535).</source>
        <translation>HTTP-Port des lokalen Dienstes (1 bis 65535).</translation>
    </message>
    <message>
        <source>An isolated folder for settings, saved logins, logs and web data of this run.</source>
        <translation>Ein eigener Ordner für Einstellungen, gespeicherte Anmeldungen, Protokolle und Webdaten dieses Laufs.</translation>
    </message>
    <message>
        <source>Language of this run: %1.</source>
        <translation>Sprache dieses Laufs: %1.</translation>
    </message>
    <message>
        <source>kvclient takes no arguments besides its options.</source>
        <translation>kvclient nimmt außer seinen Optionen keine Argumente an.</translation>
    </message>
    <message>
        <source>The port must be a number from 1 to 65535, not &quot;%1&quot;.</source>
        <translation>Der Port muss eine Zahl von 1 bis 65535 sein, nicht „%1“.</translation>
    </message>
    <message>
        <source>The data folder must not be empty.</source>
        <translation>Der Datenordner darf nicht leer sein.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder.</source>
        <translation>„%1“ ist kein Ordner.</translation>
    </message>
    <message>
        <source>Unknown language &quot;%1&quot;; the languages are: %2.</source>
        <translation>Unbekannte Sprache „%1“; die Sprachen sind: %2.</translation>
    </message>
    <message>
        <source>Log in again with the last stored login, as after a restart of the client.</source>
        <translation>Erneut mit der zuletzt gespeicherten Anmeldung anmelden, wie nach einem Neustart des Clients.</translation>
    </message>
</context>
<context>
    <name>ImageDialog</name>
    <message>
        <source>The picture could not be loaded.</source>
        <translation>Das Bild konnte nicht geladen werden.</translation>
    </message>
</context>
<context>
    <name>KvDownLoadListWidget</name>
    <message>
        <source>Download List</source>
        <translation>Downloadliste</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>No downloads</source>
        <translation>Keine Downloads</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>KvLowerRightCornerMessageBox</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
</context>
<context>
    <name>KvMainFrameUI</name>
    <message>
        <source>Not restored: %1</source>
        <translation>Nicht wiederhergestellt: %1</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>Keine Berechtigung</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>The local playback video disk is full</source>
        <translation>Der Datenträger für lokale Wiedergabevideos ist voll</translation>
    </message>
    <message>
        <source>Do you want to switch users?</source>
        <translation>Möchten Sie den Benutzer wechseln?</translation>
    </message>
    <message>
        <source>A maximum of 4 windows can be separated.</source>
        <translation>Es können höchstens 4 Fenster abgetrennt werden.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>KvMessageBox</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
</context>
<context>
    <name>KvTipMessageBox</name>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>LibWebCommMgr</name>
    <message>
        <source>The service cannot be reached</source>
        <translation>Der Dienst ist nicht erreichbar</translation>
    </message>
</context>
<context>
    <name>LoadingDlg</name>
    <message>
        <source>Loading</source>
        <translation>Wird geladen</translation>
    </message>
</context>
<context>
    <name>LoadingPage</name>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
</context>
<context>
    <name>LockDlg</name>
    <message>
        <source>Software locked</source>
        <translation>Software gesperrt</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Entsperren</translation>
    </message>
    <message>
        <source>Password is Invalid</source>
        <translation>Passwort ist ungültig</translation>
    </message>
    <message>
        <source>Password error!</source>
        <translation>Falsches Passwort!</translation>
    </message>
</context>
<context>
    <name>LoginDlg</name>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Remember Password</source>
        <translation>Passwort speichern</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>Automatisch anmelden</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Please enter the user name.</source>
        <translation>Bitte geben Sie den Benutzernamen ein.</translation>
    </message>
    <message>
        <source>Connection failed</source>
        <translation>Verbindung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Authenticate Failed,Please Check the User or Password</source>
        <translation>Authentifizierung fehlgeschlagen, bitte Benutzername oder Passwort prüfen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>To protect your account security, please set security questions to retrieve your account if you forget your password</source>
        <translation>Zum Schutz Ihres Kontos legen Sie bitte Sicherheitsfragen fest, damit Sie Ihr Konto wiederherstellen können, falls Sie Ihr Passwort vergessen</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>Keine Berechtigung</translation>
    </message>
    <message>
        <source>Create Super Administrator</source>
        <translation>Superadministrator anlegen</translation>
    </message>
    <message>
        <source>Please comfirm the password</source>
        <translation>Bitte bestätigen Sie das Passwort</translation>
    </message>
    <message>
        <source>8 to 16 characters</source>
        <translation>8 bis 16 Zeichen</translation>
    </message>
    <message>
        <source>At least two of uppercase letters, lowercase letters, numbers, and punctuation marks are required.</source>
        <translation>Mindestens zwei der folgenden sind erforderlich: Großbuchstaben, Kleinbuchstaben, Ziffern und Satzzeichen.</translation>
    </message>
    <message>
        <source>The length of the password is 8-16 digits, and only two or more combinations of numbers, lowercase letters, uppercase letters, and special characters (~!@#$%^&amp;*-_+=|;:,./?) can be used.</source>
        <translation>Das Passwort muss 8 bis 16 Zeichen lang sein und mindestens zwei der folgenden Arten kombinieren: Ziffern, Kleinbuchstaben, Großbuchstaben und Sonderzeichen (~!@#$%^&amp;*-_+=|;:,./?).</translation>
    </message>
    <message>
        <source>Password is not matched!</source>
        <translation>Die Passwörter stimmen nicht überein!</translation>
    </message>
    <message>
        <source>Add user failed!</source>
        <translation>Benutzer konnte nicht angelegt werden!</translation>
    </message>
    <message>
        <source>Password protection</source>
        <translation>Passwortschutz</translation>
    </message>
    <message>
        <source>Please enter the answer</source>
        <translation>Bitte geben Sie die Antwort ein</translation>
    </message>
    <message>
        <source>The answer cannot be empty</source>
        <translation>Die Antwort darf nicht leer sein</translation>
    </message>
    <message>
        <source>Forget password</source>
        <translation>Passwort vergessen</translation>
    </message>
    <message>
        <source>Reset Password</source>
        <translation>Passwort zurücksetzen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Verify Identification</source>
        <translation>Identität bestätigen</translation>
    </message>
    <message>
        <source>Set New Password</source>
        <translation>Neues Passwort festlegen</translation>
    </message>
    <message>
        <source>Reset Successful</source>
        <translation>Zurücksetzen erfolgreich</translation>
    </message>
    <message>
        <source>wrong answer!</source>
        <translation>Falsche Antwort!</translation>
    </message>
    <message>
        <source>Password cannot be empty</source>
        <translation>Das Passwort darf nicht leer sein</translation>
    </message>
    <message>
        <source>What is your favorite book?</source>
        <translation>Was ist Ihr Lieblingsbuch?</translation>
    </message>
    <message>
        <source>Who is your favorite star?</source>
        <translation>Wer ist Ihr Lieblingsstar?</translation>
    </message>
    <message>
        <source>What is your favorite sport?</source>
        <translation>Was ist Ihr Lieblingssport?</translation>
    </message>
    <message>
        <source>What is your favorite flower?</source>
        <translation>Was ist Ihre Lieblingsblume?</translation>
    </message>
    <message>
        <source>Where is your favorite place to travel?</source>
        <translation>Wohin reisen Sie am liebsten?</translation>
    </message>
    <message>
        <source>What is your favorite game?</source>
        <translation>Was ist Ihr Lieblingsspiel?</translation>
    </message>
    <message>
        <source>What is your lucky number?</source>
        <translation>Was ist Ihre Glückszahl?</translation>
    </message>
    <message numerus="yes">
        <source>Too many attempts. Try again in %n seconds.</source>
        <translation>
            <numerusform>Zu viele Versuche. Versuchen Sie es in %n Sekunde erneut.</numerusform>
            <numerusform>Zu viele Versuche. Versuchen Sie es in %n Sekunden erneut.</numerusform>
        </translation>
    </message>
    <message>
        <source>Too many attempts. Try again later.</source>
        <translation>Zu viele Versuche. Versuchen Sie es später erneut.</translation>
    </message>
</context>
<context>
    <name>NyLoginImplement</name>
    <message>
        <source>Network error, please try again later</source>
        <translation>Netzwerkfehler, bitte später erneut versuchen</translation>
    </message>
    <message>
        <source>Wrong account or password</source>
        <translation>Falsches Konto oder Passwort</translation>
    </message>
    <message>
        <source>Login failed</source>
        <translation>Anmeldung fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NyLoginWnd</name>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Remember Password</source>
        <translation>Passwort merken</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>Automatisch anmelden</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Please enter the user name.</source>
        <translation>Bitte geben Sie den Benutzernamen ein.</translation>
    </message>
    <message>
        <source>Password is Invalid</source>
        <translation>Das Passwort ist ungültig</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
</context>
<context>
    <name>PlayPageBase</name>
    <message numerus="yes">
        <source>%n window(s)</source>
        <translation>
            <numerusform>%n Fenster</numerusform>
            <numerusform>%n Fenster</numerusform>
        </translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Filter channels</source>
        <translation>Kanäle filtern</translation>
    </message>
    <message>
        <source>Expand All</source>
        <translation>Alle aufklappen</translation>
    </message>
    <message>
        <source>Collapse All</source>
        <translation>Alle zuklappen</translation>
    </message>
</context>
<context>
    <name>PlayVideoDialog</name>
    <message>
        <source>This file cannot be played.</source>
        <translation>Diese Datei kann nicht abgespielt werden.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Are you sure you want to quit?</source>
        <translation>Möchten Sie das Programm wirklich beenden?</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
</context>
<context>
    <name>Shortcuts</name>
    <message>
        <source>Close Tab</source>
        <translation>Tab schließen</translation>
    </message>
    <message>
        <source>Next Tab</source>
        <translation>Nächster Tab</translation>
    </message>
    <message>
        <source>Previous Tab</source>
        <translation>Vorheriger Tab</translation>
    </message>
    <message>
        <source>Go to Tab 1 to 9 (1: home)</source>
        <translation>Zu Tab 1 bis 9 wechseln (1: Startseite)</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Lock Screen</source>
        <translation>Bildschirm sperren</translation>
    </message>
    <message>
        <source>Find in Device Tree</source>
        <translation>Im Gerätebaum suchen</translation>
    </message>
    <message>
        <source>Leave the full screen of a page</source>
        <translation>Vollbild einer Seite verlassen</translation>
    </message>
    <message>
        <source>Tab / Shift+Tab</source>
        <translation>Tab / Umschalt+Tab</translation>
    </message>
    <message>
        <source>Next / previous control</source>
        <translation>Nächstes / vorheriges Bedienelement</translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Home Tab</source>
        <translation>Start-Tab</translation>
    </message>
    <message>
        <source>Tab %1</source>
        <translation>Tab %1</translation>
    </message>
    <message>
        <source>Go to Tab</source>
        <translation>Zu Tab wechseln</translation>
    </message>
</context>
<context>
    <name>TabBtnWidget</name>
    <message>
        <source>Previous tabs</source>
        <translation>Vorherige Tabs</translation>
    </message>
    <message>
        <source>Next tabs</source>
        <translation>Nächste Tabs</translation>
    </message>
    <message>
        <source>All open tabs</source>
        <translation>Alle offenen Tabs</translation>
    </message>
</context>
<context>
    <name>TestFeedTile</name>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>REC</source>
        <translation>AUF</translation>
    </message>
    <message>
        <source>Double-click a channel to open it here</source>
        <translation>Kanal doppelklicken, um ihn hier zu öffnen</translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>Verbindung wird wiederhergestellt...</translation>
    </message>
</context>
<context>
    <name>TitleBarUI</name>
    <message>
        <source>No permission</source>
        <translation>Keine Berechtigung</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Password changed</source>
        <translation>Passwort geändert</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Switch User</source>
        <translation>Benutzer wechseln</translation>
    </message>
    <message>
        <source>Download Content</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Open Video File</source>
        <translation>Videodatei öffnen</translation>
    </message>
    <message>
        <source>Open Picture File</source>
        <translation>Bilddatei öffnen</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Sperren</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Restored window</source>
        <translation>Fenster wiederherstellen</translation>
    </message>
    <message>
        <source>Disable Auto Login</source>
        <translation>Automatische Anmeldung deaktivieren</translation>
    </message>
    <message>
        <source>Enable Auto Login</source>
        <translation>Automatische Anmeldung aktivieren</translation>
    </message>
    <message>
        <source>has been logged in</source>
        <translation>angemeldet</translation>
    </message>
    <message>
        <source>not logged in</source>
        <translation>nicht angemeldet</translation>
    </message>
    <message>
        <source>Auto Login Enabled</source>
        <translation>Automatische Anmeldung aktiviert</translation>
    </message>
    <message>
        <source>Auto Login Disabled</source>
        <translation>Automatische Anmeldung deaktiviert</translation>
    </message>
    <message>
        <source>Do Not Restore Screen at Login</source>
        <translation>Bildschirm bei der Anmeldung nicht wiederherstellen</translation>
    </message>
    <message>
        <source>Restore Screen at Login</source>
        <translation>Bildschirm bei der Anmeldung wiederherstellen</translation>
    </message>
    <message>
        <source>Screen restore at login enabled</source>
        <translation>Wiederherstellen des Bildschirms bei der Anmeldung aktiviert</translation>
    </message>
    <message>
        <source>Screen restore at login disabled</source>
        <translation>Wiederherstellen des Bildschirms bei der Anmeldung deaktiviert</translation>
    </message>
    <message>
        <source>Tip</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>User menu</source>
        <translation>Benutzermenü</translation>
    </message>
</context>
</TS>
