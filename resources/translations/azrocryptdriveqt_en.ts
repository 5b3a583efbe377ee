<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
