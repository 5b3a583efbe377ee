'''A stand-in for the system's disk service, udisks2, for the configuration tool's tests.

The manager resolves device paths; each whole disk named in the parameter "disks" takes a DOS
partition table, gets partitions made, and its partitions take a FAT file system and are mounted in a
folder below the parameter "mount_root". Every call the tool makes is logged in order with its
arguments (CallLog), and a test may make the next call of a method on an object fail (FailNext) or
take a disk away (RemoveDisk).

It answers as udisks2 2.9.4 did on a loop device where the tool met it: a volume mounted by someone
else (MountedVolume) holds the disk, so that a new partition table is written but never synchronised
and the call fails; a mounted file system that is in use cannot be unmounted (HoldBusy); a partition's
object goes away for a moment while the kernel reads the table again (VanishNext); a disk keeps its
node without its medium (RemoveMedium), and asking for an interface an object does not have is an
invalid argument.
'''

import os

import dbus
from dbusmock import MOCK_IFACE, mockobject
from gi.repository import GLib

SYSTEM_BUS = True
BUS_NAME = 'org.freedesktop.UDisks2'
MAIN_OBJ = '/org/freedesktop/UDisks2'
IS_OBJECT_MANAGER = True
MAIN_IFACE = 'org.freedesktop.DBus.ObjectManager'

MANAGER_IFACE = 'org.freedesktop.UDisks2.Manager'
BLOCK_IFACE = 'org.freedesktop.UDisks2.Block'
TABLE_IFACE = 'org.freedesktop.UDisks2.PartitionTable'
PARTITION_IFACE = 'org.freedesktop.UDisks2.Partition'
FILESYSTEM_IFACE = 'org.freedesktop.UDisks2.Filesystem'
BLOCK_ROOT = MAIN_OBJ + '/block_devices/'

MIB = 1024 * 1024
DISK_SIZE = 64 * MIB

state = {'calls': [], 'failures': {}, 'mount_root': '/nonexistent', 'main': None, 'busy': set(), 'held': set(),
         'vanishing': {}}


def describe(value):
    '''A call's argument as the log shows it: maps as {key=value, ...} in key order.'''
    if isinstance(value, dict):
        return '{' + ', '.join(f'{key}={describe(value[key])}' for key in sorted(value)) + '}'
    if isinstance(value, (list, tuple)):
        return '[' + ', '.join(describe(item) for item in value) + ']'
    return str(value)


def failed(message):
    return dbus.exceptions.DBusException(message, name='org.freedesktop.UDisks2.Error.Failed')


def logged(obj, method, *args):
    '''Logs the call, then fails it when the test asked for that.'''
    name = obj.path.rsplit('/', 1)[-1]
    state['calls'].append(' '.join([method, name] + [describe(arg) for arg in args]))
    failure = state['failures'].pop((method, name), None)
    if failure:
        raise dbus.exceptions.DBusException(failure[1], name=failure[0])
    vanishing = state['vanishing'].pop((method, name), None)
    if vanishing is not None:
        vanish(obj, vanishing)
        raise dbus.exceptions.DBusException(f'Object does not exist at path “{obj.path}”',
                                            name='org.freedesktop.DBus.Error.UnknownObject')


def resolve_device(self, devspec, _options):
    path = str(devspec.get('path', ''))
    logged(self, 'ResolveDevice', path)
    disk = BLOCK_ROOT + os.path.basename(path)
    return dbus.Array([dbus.ObjectPath(disk)] if path.startswith('/dev/') and disk in mockobject.objects else [],
                      signature='o')


def get_property(self, interface, name):
    '''As the daemon's bus library answers: an interface the object lacks is an invalid argument.'''
    if interface not in self.props:
        raise dbus.exceptions.DBusException(f'No such interface "{interface}"',
                                            name='org.freedesktop.DBus.Error.InvalidArgs')
    if name not in self.props[interface]:
        raise dbus.exceptions.DBusException(f'No such property "{name}"',
                                            name='org.freedesktop.DBus.Error.InvalidArgs')
    return self.props[interface][name]


def partitions_of(disk):
    return sorted(path for path in mockobject.objects
                  if path.startswith(disk.path) and path[len(disk.path):].isdigit())


def mounted(block):
    return bool(block.props.get(FILESYSTEM_IFACE, {}).get('MountPoints'))


def list_partitions(disk):
    disk.UpdateProperties(TABLE_IFACE, {'Partitions': dbus.Array(partitions_of(disk), signature='o')})


def remove_interface(block, interface):
    block.props.pop(interface, None)
    block.methods.pop(interface, None)


def add_table(disk):
    disk.AddProperties(TABLE_IFACE, dbus.Dictionary({'Partitions': dbus.Array([], signature='o'), 'Type': 'dos'},
                                                    signature='sv'))
    disk.AddMethod(TABLE_IFACE, 'CreatePartition', 'ttssa{sv}', 'o', create_partition)


def add_filesystem(block, properties=None):
    block.AddProperties(FILESYSTEM_IFACE, dbus.Dictionary(
        properties or {'MountPoints': dbus.Array([], signature='ay')}, signature='sv'))
    block.AddMethod(FILESYSTEM_IFACE, 'Mount', 'a{sv}', 's', mount)
    block.AddMethod(FILESYSTEM_IFACE, 'Unmount', 'a{sv}', '', unmount)


def format_block(self, kind, options):
    logged(self, 'Format', kind, options)
    # A disk without its medium, as the daemon answered for a detached loop device.
    if not self.props[BLOCK_IFACE]['Size']:
        raise dbus.exceptions.DBusException(
            f"Device '/dev/{self.path.rsplit('/', 1)[-1]}' invalid or not existing",
            name='org.gtk.GDBus.UnmappedGError.Quark._g_2dbd_2dpart_2derror_2dquark.Code1')
    if kind == 'dos':
        holding = mounted(self) or any(mounted(mockobject.objects[path]) for path in partitions_of(self))
        for path in partitions_of(self):
            state['main'].RemoveObject(path)
        remove_interface(self, FILESYSTEM_IFACE)
        self.UpdateProperties(BLOCK_IFACE, {'IdType': '', 'IdLabel': ''})
        if TABLE_IFACE not in self.props:
            add_table(self)
        list_partitions(self)
        # The old table's volume stays mounted: the kernel cannot take the new one, and the daemon
        # gives up waiting for it, now and at every later attempt.
        if holding:
            state['held'].add(self.path)
        if self.path in state['held']:
            raise failed('Error synchronizing after initial wipe: Timed out waiting for object')
    else:
        self.UpdateProperties(FILESYSTEM_IFACE, {'MountPoints': dbus.Array([], signature='ay')})
        self.UpdateProperties(BLOCK_IFACE, {'IdType': kind, 'IdLabel': str(options.get('label', ''))})


def add_partition(disk, offset, size, kind):
    number = len(partitions_of(disk)) + 1
    path = disk.path + str(number)
    size = size or disk.props[BLOCK_IFACE]['Size'] - offset
    add_block(path, size, {PARTITION_IFACE: {'Number': dbus.UInt32(number), 'Type': kind,
                                             'Table': dbus.ObjectPath(disk.path)}})
    add_filesystem(mockobject.objects[path])
    list_partitions(disk)
    return mockobject.objects[path]


def create_partition(self, offset, size, kind, name, options):
    logged(self, 'CreatePartition', int(offset), int(size), kind, repr(str(name)), options)
    return dbus.ObjectPath(add_partition(self, int(offset), int(size), kind).path)


def mount(self, options):
    logged(self, 'Mount', options)
    if mounted(self):
        raise dbus.exceptions.DBusException('Device is already mounted',
                                            name='org.freedesktop.UDisks2.Error.AlreadyMounted')
    where = os.path.join(state['mount_root'], str(self.props[BLOCK_IFACE].get('IdLabel', '')) or 'disk')
    os.makedirs(where, exist_ok=True)
    set_mounted(self, where)
    return where


def unmount(self, options):
    logged(self, 'Unmount', options)
    device = '/dev/' + self.path.rsplit('/', 1)[-1]
    if not mounted(self):
        raise dbus.exceptions.DBusException(f'Device `{device}\' is not mounted',
                                            name='org.freedesktop.UDisks2.Error.NotMounted')
    if self.path in state['busy']:
        raise dbus.exceptions.DBusException(f'Error unmounting {device}: target is busy',
                                            name='org.freedesktop.UDisks2.Error.DeviceBusy')
    self.UpdateProperties(FILESYSTEM_IFACE, {'MountPoints': dbus.Array([], signature='ay')})


def set_mounted(block, where):
    point = dbus.ByteArray(os.fsencode(where) + b'\0')
    block.UpdateProperties(FILESYSTEM_IFACE, {'MountPoints': dbus.Array([point], signature='ay')})


def vanish(partition, milliseconds):
    '''The partition's object leaves its disk's table and comes back as it was after that time.'''
    disk = mockobject.objects[str(partition.props[PARTITION_IFACE]['Table'])]
    path = partition.path
    properties = {interface: dict(values) for interface, values in partition.props.items()}
    state['main'].RemoveObject(path)
    list_partitions(disk)

    def come_back():
        add_block(path, properties[BLOCK_IFACE]['Size'], {PARTITION_IFACE: properties[PARTITION_IFACE]})
        block = mockobject.objects[path]
        block.props[BLOCK_IFACE].update(properties[BLOCK_IFACE])
        add_filesystem(block, properties[FILESYSTEM_IFACE])
        list_partitions(disk)
        return False

    GLib.timeout_add(milliseconds, come_back)


def add_block(path, size, interfaces):
    state['main'].AddObject(path, BLOCK_IFACE, {'Device': dbus.ByteArray(b'/dev/' + os.path.basename(path).encode()),
                                                'Size': dbus.UInt64(size), 'IdType': '', 'IdLabel': ''}, [])
    block = mockobject.objects[path]
    block.AddMethod(BLOCK_IFACE, 'Format', 'sa{sv}', '', format_block)
    block.AddMethod(dbus.PROPERTIES_IFACE, 'Get', 'ss', 'v', get_property)
    for interface, properties in interfaces.items():
        block.AddProperties(interface, dbus.Dictionary(properties, signature='sv'))


def load(mock, parameters):
    state['main'] = mock
    state['mount_root'] = str(parameters.get('mount_root', '/nonexistent'))
    mock.AddObject(MAIN_OBJ + '/Manager', MANAGER_IFACE, {'Version': '2.9.4'}, [])
    mockobject.objects[MAIN_OBJ + '/Manager'].AddMethod(MANAGER_IFACE, 'ResolveDevice', 'a{sv}a{sv}', 'ao',
                                                         resolve_device)
    for name in parameters.get('disks', []):
        disk = BLOCK_ROOT + str(name)
        add_block(disk, DISK_SIZE, {})
        add_table(mockobject.objects[disk])


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def CallLog(_self):
    '''The calls so far, in order: method, object, arguments.'''
    return dbus.Array(state['calls'], signature='s')


@dbus.service.method(MOCK_IFACE, in_signature='ssss', out_signature='')
def FailNext(_self, method, name, error, message):
    '''The next call of the method on the block device of that name fails with the error.'''
    state['failures'][(str(method), str(name))] = (str(error), str(message))


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def RemoveDisk(_self, name):
    '''The disk and its partitions are gone.'''
    disk = mockobject.objects[BLOCK_ROOT + str(name)]
    for path in partitions_of(disk) + [disk.path]:
        state['main'].RemoveObject(path)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def RemoveMedium(_self, name):
    '''The disk keeps its node but has no medium: size 0, no partitions, no partition table.'''
    disk = mockobject.objects[BLOCK_ROOT + str(name)]
    for path in partitions_of(disk):
        state['main'].RemoveObject(path)
    remove_interface(disk, TABLE_IFACE)
    remove_interface(disk, FILESYSTEM_IFACE)
    disk.UpdateProperties(BLOCK_IFACE, {'Size': dbus.UInt64(0), 'IdType': '', 'IdLabel': ''})


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def MountElsewhere(_self, name, where):
    '''The partition of that name is mounted there, by someone else.'''
    os.makedirs(str(where), exist_ok=True)
    set_mounted(mockobject.objects[BLOCK_ROOT + str(name)], str(where))


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def MountedVolume(_self, name):
    '''The block device of that name carries a FAT file system labelled AZRO, mounted by someone else in
    the folder AZRO below mount_root: the disk's first partition (e.g. sdb1), made from 1 MiB to the
    end of the disk, or the whole disk (e.g. sdb), which then has no partition table.'''
    path = BLOCK_ROOT + str(name)
    if path in mockobject.objects:
        block = mockobject.objects[path]
        remove_interface(block, TABLE_IFACE)
        add_filesystem(block)
    else:
        block = add_partition(mockobject.objects[path.rstrip('0123456789')], MIB, 0, '0x0c')
    block.UpdateProperties(BLOCK_IFACE, {'IdType': 'vfat', 'IdLabel': 'AZRO'})
    where = os.path.join(state['mount_root'], 'AZRO')
    os.makedirs(where, exist_ok=True)
    set_mounted(block, where)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def HoldBusy(_self, name):
    '''The file system on the block device of that name is in use: it cannot be unmounted.'''
    state['busy'].add(BLOCK_ROOT + str(name))


@dbus.service.method(MOCK_IFACE, in_signature='ssu', out_signature='')
def VanishNext(_self, method, name, milliseconds):
    '''The next call of the method on the partition of that name finds its object gone, as while the
    kernel reads the disk's table again; it comes back, listed again, after that many milliseconds.'''
    state['vanishing'][(str(method), str(name))] = int(milliseconds)
