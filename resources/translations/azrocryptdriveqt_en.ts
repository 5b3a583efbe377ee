<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
