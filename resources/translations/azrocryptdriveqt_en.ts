<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
</context>
</TS>
