<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AboutDlg</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Source Software Licenses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The open source software licenses were not found in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BottomBarUI</name>
    <message>
        <source>Memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Real-time alarms</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CMessageBox</name>
    <message>
        <source>Prompt later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close prompt</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>and %n more alarms</source>
        <translation>
            <numerusform>and %n more alarm</numerusform>
            <numerusform>and %n more alarms</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CWebComm</name>
    <message>
        <source>Audio Files (*.mp3 *.wav);;All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Files (*.avi *.mp4 *.mkv *.mov *.ts);;All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWebPageHelper</name>
    <message>
        <source>Device Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Configuration - %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChangePasswordDlg</name>
    <message>
        <source>Change password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8 to 16 characters, with a letter and a digit or special character.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Old password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the old password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The passwords do not match.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The old password is wrong.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many wrong passwords. Try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password could not be changed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ClientHost</name>
    <message>
        <source>Another program is using port %1. The local service cannot be reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The local service could not be started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The local service stopped. It is being started again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service said: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the program that uses port %1, or start the client with --port and a free port.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConnectionBar</name>
    <message>
        <source>Connection to the local service lost. Reconnecting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not available while the connection to the local service is lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExportModel</name>
    <message>
        <source>The export was refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The channel does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The end time must be after the start time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The save folder must be a full path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is already being downloaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The save folder cannot be created or written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download was refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomePageLanguage</name>
    <message>
        <source>Motion detected</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomePageMenuBtn</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomePageUI</name>
    <message>
        <source>LivePlay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Manage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EMap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AI Face</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event Retrieval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TV Wall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Manage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemLog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Common Functions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BasicSettings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No permission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The local playback video disk is full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enabling the download feature will disable the preview.Continue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enabling the download feature will disable remote playback.Continue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot succeed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record save successfully</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File save successfully</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeStatusStrip</name>
    <message numerus="yes">
        <source>%n channel(s) online</source>
        <translation>
            <numerusform>%n channel online</numerusform>
            <numerusform>%n channels online</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n channel(s) offline</source>
        <translation>
            <numerusform>%n channel offline</numerusform>
            <numerusform>%n channels offline</numerusform>
        </translation>
    </message>
    <message>
        <source>Devices online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Devices offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unacknowledged alarms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latest events</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No permission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The events could not be loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No events</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Alarm Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HostApplication</name>
    <message>
        <source>Try &quot;kvclient --help&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The client already runs with this data folder. Its window has been brought to the front.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HostDataDir</name>
    <message>
        <source>The data folder &quot;%1&quot; cannot be created.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HostOptions</name>
    <message>
        <source>The video management client.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTTP port of the local service (1 to 65535).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An isolated folder for settings, saved logins, logs and web data of this run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language of this run: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kvclient takes no arguments besides its options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port must be a number from 1 to 65535, not &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data folder must not be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown language &quot;%1&quot;; the languages are: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log in again with the last stored login, as after a restart of the client.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageDialog</name>
    <message>
        <source>The picture could not be loaded.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvDownLoadListWidget</name>
    <message>
        <source>Download List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvLowerRightCornerMessageBox</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvMainFrameUI</name>
    <message>
        <source>Not restored: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No permission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The local playback video disk is full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to switch users?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A maximum of 4 windows can be separated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvMessageBox</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvTipMessageBox</name>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibWebCommMgr</name>
    <message>
        <source>The service cannot be reached</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoadingDlg</name>
    <message>
        <source>Loading</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoadingPage</name>
    <message>
        <source>Loading...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LockDlg</name>
    <message>
        <source>Software locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password is Invalid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password error!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginDlg</name>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remember Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter the user name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Authenticate Failed,Please Check the User or Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To protect your account security, please set security questions to retrieve your account if you forget your password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No permission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Super Administrator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please comfirm the password</source>
        <translation>Please confirm the password</translation>
    </message>
    <message>
        <source>8 to 16 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At least two of uppercase letters, lowercase letters, numbers, and punctuation marks are required.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The length of the password is 8-16 digits, and only two or more combinations of numbers, lowercase letters, uppercase letters, and special characters (~!@#$%^&amp;*-_+=|;:,./?) can be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password is not matched!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add user failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password protection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter the answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The answer cannot be empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify Identification</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set New Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset Successful</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wrong answer!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password cannot be empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is your favorite book?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Who is your favorite star?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is your favorite sport?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is your favorite flower?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where is your favorite place to travel?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is your favorite game?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is your lucky number?</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Too many attempts. Try again in %n seconds.</source>
        <translation>
            <numerusform>Too many attempts. Try again in %n second.</numerusform>
            <numerusform>Too many attempts. Try again in %n seconds.</numerusform>
        </translation>
    </message>
    <message>
        <source>Too many attempts. Try again later.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NyLoginImplement</name>
    <message>
        <source>Network error, please try again later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong account or password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NyLoginWnd</name>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remember Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter the user name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password is Invalid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlayPageBase</name>
    <message numerus="yes">
        <source>%n window(s)</source>
        <translation>
            <numerusform>%n window</numerusform>
            <numerusform>%n windows</numerusform>
        </translation>
    </message>
    <message>
        <source>Online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter channels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlayVideoDialog</name>
    <message>
        <source>This file cannot be played.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Are you sure you want to quit?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Shortcuts</name>
    <message>
        <source>Close Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to Tab 1 to 9 (1: home)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find in Device Tree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave the full screen of a page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tab / Shift+Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next / previous control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tab %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to Tab</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TabBtnWidget</name>
    <message>
        <source>Previous tabs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next tabs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All open tabs</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TestFeedTile</name>
    <message>
        <source>Offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double-click a channel to open it here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>Reconnecting...</translation>
    </message>
</context>
<context>
    <name>TitleBarUI</name>
    <message>
        <source>No permission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Video File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Picture File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restored window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable Auto Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Auto Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>has been logged in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not logged in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Login Enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Login Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do Not Restore Screen at Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore Screen at Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen restore at login enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen restore at login disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User menu</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
