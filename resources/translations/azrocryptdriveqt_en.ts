<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AZROCryptTool</name>
    <message>
        <source>Velmo AZRO drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Click &quot;Reset the AZRO&quot; to change the pass phrase or the encryption mode.&lt;/b&gt;&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also remove all the user profiles
and fingerprints data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check this option to clear the fingerprint sensor memory.&lt;br&gt;All the users profiles will be deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset the AZRO...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To change the pass phrase or the encryption method, the AZRO drive must be reset to its factory settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;If you reset the drive, all your data will be lost.&lt;br&gt;Be sure to backup any important data before resetting the drive!&lt;/b&gt;&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to reset the AZRO?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This can not be cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AZROInstallWizard</name>
    <message>
        <source>Velmo AZRO drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velmo AZRO drive - Initialization assistant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velmo AZRO drive - New user creation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to cancel ?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EncryptModePage</name>
    <message>
        <source>Encryption Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Please select an encryption mode for your AZRO drive.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Triple DES encrypts data in 128-bit blocks and its data transfer speed is up to 10MB/s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DES (normal security, high speed transfer)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Triple DES (high security, slower transfer)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encryption mode:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;DES encrypts data in 64-bit blocks and its data transfer speed is up to 25-27 MB/s.&lt;/p&gt;
&lt;p&gt;Triple DES encrypts data in 128-bit blocks and its data transfer speed is up to 20-21 MB/s.&lt;/p&gt;
&lt;p&gt;For more information, please refer to the user&apos;s manual.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FingerPrintRegistration</name>
    <message>
        <source>Fingerprint registration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please swipe your finger over the sensor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please swipe your %1 over the sensor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velmo AZRO drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The AZRO sensor memory is full.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have to remove a fingerprint before registering a new one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fingerprint registration timed out.&lt;br&gt;Please retry.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The three fingerprint images differ too much. You have to use the same finger the three times.&lt;br&gt;Please retry.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This fingerprint was already registered on the AZRO.&lt;br&gt;Please choose another finger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The AZRO sensor memory is full, the fingerprint could not be registered.&lt;br&gt;You have to remove a fingerprint before registering a new one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Fingerprint analyzis failed.&lt;/b&gt;&lt;br&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The AZRO sensor memory is full. You have to remove a fingerprint before registering a new one.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FormatWorkerThread</name>
    <message>
        <source>The drive could not be unlocked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The formatting task could not be launched properly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The AZRO drive was ejected during formatting.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FormattingPage</name>
    <message>
        <source>Initialization</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p align=&quot;center&quot;&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Initializing... please wait.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;Formatting...&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting the encryption method and pass phrase...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for disk...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Formatting the AZRO...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initialization complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk initialization failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InitializationPage</name>
    <message>
        <source>Initialization</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Press the &quot;Next&quot; button to finalize the installation of your Velmo AZRO drive.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;
&lt;p&gt;If you want to check your configuration parameters, press the &quot;Previous&quot; button.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IntroductionPage</name>
    <message>
        <source>Introduction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p align=&quot;center&quot;&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Welcome&lt;br&gt;&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;
This assistant will help you configure your AZRO drive and create your user profile.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LicencePage</name>
    <message>
        <source>Licence Agreement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I disagree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I agree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please read this licence agreement carefully before you use the AZRO drive configuration tool.
If you accept its terms, click &quot;I agree&quot; and then &quot;Next&quot; to continue.
If you do not accept them, the assistant will not continue: click &quot;Cancel&quot; to leave it.
Velmo grants you a free, non-exclusive and non-transferable licence to use this tool to configure the AZRO drives that you own or administer, and to any corrected version of it that Velmo publishes. Velmo keeps every right in the tool that this licence does not give you. The licence ends at once if you:
- use the tool on a drive without the permission of its owner;
- use the tool to find out, copy or recover another person&apos;s pass phrase or fingerprints;
- modify, decompile or disassemble the tool, except where the law allows it;
- rent, lend or sell the tool apart from the drive it came with;
- remove or change the notices of rights that the tool shows or prints;
- hand the tool on to another person without this agreement;
- use the tool against the privacy or export laws that apply to you.
The tool is provided &quot;as is&quot;: Velmo does not promise that it is free of errors or that it will work without interruption with every computer.
Velmo is not liable for the loss of any data stored on the drive, including data that can no longer be read because the pass phrase was forgotten or lost, or because the drive was reset or formatted.
Velmo is not liable for direct, indirect, special or consequential damages that arise from the use of the tool, or from being unable to use it. Keeping copies of your data and a safe record of your pass phrase is your own responsibility.
In no case shall any claim against Velmo exceed the price that you paid for the drive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Licence agreement</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PassAuthentication</name>
    <message>
        <source>Velmo AZRO drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Welcome&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter your pass phrase to access the configuration tool.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure the AZRO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting to the AZRO...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Getting user list...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You entered a wrong pass phrase. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pass phrase, characters %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This character cannot be used in a pass phrase.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PassPhrasePage</name>
    <message>
        <source>AZRO Pass Phrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Please enter the Pass Phrase for your AZRO drive.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(24 characters)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Please re-enter your Pass Phrase for confirmation&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Your Pass Phrase should be highly confidential.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;
&lt;p&gt;As an administrator, you should be the only person to know the Pass Phrase. It is highly recommended that you choose a Pass Phrase that you will be able to remember.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pass phrase, characters %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pass phrase confirmation, characters %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This character cannot be used in a pass phrase.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PassPrintPage</name>
    <message>
        <source>The Pass Phrase for your AZRO drive with encryption is:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your pass phrase is unknown to Velmo and Velmo doesn&apos;t need to know it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A few security rules:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- keep this sheet in a secure place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- learn your pass phrase by heart.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- do not write it down. Do not pass it on. Beware when typing it on your keyboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velmo AZRO drive configuration tool - Copyright © Velmo. All rights reserved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AZRO Pass Phrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click &quot;Print&quot; to print a copy of your Pass Phrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Click on the Print button to make a copy of your Pass Phrase.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;
&lt;p&gt;If you do not have access to a printer, Velmo recommends that you copy the Pass Phrase on a piece of paper and store that paper in a secure location.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;The Pass Phrase is the sole responsibility of the end-user.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;
&lt;p&gt;Velmo is not liable for the restitution of the data in case the Pass Phrase is forgotten or lost.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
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
        <source>The communication with the Velmo AZRO drive has failed for an unknown reason.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please quit this application, unplug and replug the Velmo AZRO drive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velmo AZRO drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your AZRO drive is already unlocked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To configure your drive, please unplug and replug it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There seem to be no AZRO drive connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please plug in a AZRO drive before using this application.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Several Velmo AZRO drives are connected to this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In order to use this application, please plug only the AZRO drive that you want to configure.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is the first time you connect a AZRO drive to this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The use of the AZRO drive requires the installation of new system components.
Please click on the &apos;Install&apos; button to authorize installation of these components.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your AZRO drive has been reset.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This application will now quit. You will be prompted for new settings the next time you launch it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application could not get a list of AZRO drives connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system components cannot be installed from this copy of the application.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The installer and every folder above it must belong to the administrator and be writable by no one else, unlike:
%1

Please install the application first, then launch the installed copy.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UDisksDiskTools</name>
    <message>
        <source>The system&apos;s disk service (udisks2) cannot be reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk %1 is gone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk %1 has no first partition.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The volume on %1 is not mounted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The volume mounted at %1 could not be unmounted; it may be in use.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserEdition</name>
    <message>
        <source>Velmo AZRO drive - User information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserFingersPage</name>
    <message>
        <source>Fingerprints registration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Select a finger to register your fingerprint.&lt;/b&gt;&lt;/font&gt;&lt;br&gt;
&lt;br&gt;
You have to register at least two different fingerprints for each user.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove this fingerprint...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velmo AZRO drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to remove the fingerprint for your %1 from the AZRO Device?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This can not be cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;To remove an existing fingerprint, click on the corresponding finger.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Click on an unregistered finger to enroll a new fingerprint.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;
&lt;p&gt;To remove an existing fingerprint, click on the corresponding finger.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Click on a finger to register your fingerprint.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;
&lt;p&gt;You have to register at least two different fingerprints for each user.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Click on another finger to register your fingerprint.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;
&lt;p&gt;You have to register at least two different fingerprints for each user.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Click &quot;Finish&quot; to register this user on the AZRO.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Click &quot;Finish&quot; to register this user on the AZRO, or select another finger.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserInfoPage</name>
    <message>
        <source>User Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permissions:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read and write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Please enter a name for the new user and set his permissions.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;
&lt;p&gt;For more informations about permissions and AZRO administration, please refer to the manual.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velmo AZRO drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another user already uses this name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose another name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This character cannot be used in a user name.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UsersList</name>
    <message>
        <source>Users registration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registration date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New user...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove user...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Click &quot;new user&quot; to register the fingerprints of a new user.&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;
&lt;p&gt;You must create at least one user to access the AZRO drive.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velmo AZRO drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to remove user %1 ?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WizardCompletePage</name>
    <message>
        <source>&lt;p align=&quot;center&quot;&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Congratulations!&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;Your AZRO drive is now ready to use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To access it, click on the &quot;%1&quot; volume mounted on your desktop.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuration Complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p align=&quot;center&quot;&gt;&lt;font size=&quot;+1&quot;&gt;&lt;b&gt;Congratulations!&lt;/b&gt;&lt;/font&gt;&lt;/p&gt;
Your AZRO drive is now ready to use.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>azrodevicetext</name>
    <message>
        <source>Analyzing image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No finger detected.&lt;br&gt;Please reswipe your finger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finger image is too light.&lt;br&gt;Please center your finger and press harder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finger is too dry.&lt;br&gt;Please reswipe your finger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finger image is too dark.&lt;br&gt;Please reswipe your finger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finger is too high on the sensor.&lt;br&gt;Please reswipe your finger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finger is too low on the sensor.&lt;br&gt;Please reswipe your finger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finger is too left on the sensor.&lt;br&gt;Please center your finger and press harder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finger is too right on the sensor.&lt;br&gt;Please center your finger and press harder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finger image is too small.&lt;br&gt;Please swipe the full phalange over the sensor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finger image is unusable.&lt;br&gt;Please reswipe your finger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finger image quality is too low.&lt;br&gt;Please center your finger and press harder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please swipe your %1 over the sensor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please swipe your %1 again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please swipe your %1 one last time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sensor seems dirty.&lt;br&gt;Please clean it and reswipe your finger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fingerprint successfully scanned.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fingerprint scan failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swipe was too fast.&lt;br&gt;Please reswipe your finger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swipe was too skewed.&lt;br&gt;Please reswipe your finger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swipe was too short.&lt;br&gt;Please center your finger and press harder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Processing image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning finger...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>azrousertext</name>
    <message>
        <source>Read only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read and write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>left little finger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>left ring finger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>left middle finger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>left index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>left thumb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>right thumb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>right index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>right middle finger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>right ring finger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>right little finger</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
