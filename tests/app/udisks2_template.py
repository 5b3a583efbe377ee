'''A stand-in for the system's disk service, udisks2, for the configuration tool's tests.

The manager resolves device paths; each whole disk named in the parameter "disks" takes a DOS
partition table, gets partitions made, and its partitions take a FAT file system and are mounted in a
folder below the parameter "mount_root". Every call the tool makes is logged in order with its
arguments (CallLog), and a test may make the next call of a method on an object fail (FailNext) or
take a disk away (RemoveDisk).
'''

import os

import dbus
from dbusmock import MOCK_IFACE, mockobject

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

state = {'calls': [], 'failures': {}, 'mount_root': '/nonexistent', 'main': None}


def describe(value):
    '''A call's argument as the log shows it: maps as {key=value, ...} in key order.'''
    if isinstance(value, dict):
        return '{' + ', '.join(f'{key}={describe(value[key])}' for key in sorted(value)) + '}'
    if isinstance(value, (list, tuple)):
        return '[' + ', '.join(describe(item) for item in value) + ']'
    return str(value)


def logged(obj, method, *args):
    '''Logs the call, then fails it when the test asked for that.'''
    name = obj.path.rsplit('/', 1)[-1]
    state['calls'].append(' '.join([method, name] + [describe(arg) for arg in args]))
    failure = state['failures'].pop((method, name), None)
    if failure:
        raise dbus.exceptions.DBusException(failure[1], name=failure[0])


def resolve_device(self, devspec, _options):
    path = str(devspec.get('path', ''))
    logged(self, 'ResolveDevice', path)
    disk = BLOCK_ROOT + os.path.basename(path)
    return dbus.Array([dbus.ObjectPath(disk)] if path.startswith('/dev/') and disk in mockobject.objects else [],
                      signature='o')


def partitions_of(disk):
    return sorted(path for path in mockobject.objects
                  if path.startswith(disk.path) and path[len(disk.path):].isdigit())


def format_block(self, kind, options):
    logged(self, 'Format', kind, options)
    if kind == 'dos':
        for path in partitions_of(self):
            state['main'].RemoveObject(path)
        self.UpdateProperties(TABLE_IFACE, {'Partitions': dbus.Array([], signature='o')})
    else:
        self.UpdateProperties(FILESYSTEM_IFACE, {'MountPoints': dbus.Array([], signature='ay')})
        self.UpdateProperties(BLOCK_IFACE, {'IdType': kind, 'IdLabel': str(options.get('label', ''))})


def create_partition(self, offset, size, kind, name, options):
    logged(self, 'CreatePartition', int(offset), int(size), kind, repr(str(name)), options)
    number = len(partitions_of(self)) + 1
    path = self.path + str(number)
    add_block(path, {PARTITION_IFACE: {'Number': dbus.UInt32(number), 'Type': kind,
                                       'Table': dbus.ObjectPath(self.path)},
                     FILESYSTEM_IFACE: {'MountPoints': dbus.Array([], signature='ay')}})
    partition = mockobject.objects[path]
    partition.AddMethod(FILESYSTEM_IFACE, 'Mount', 'a{sv}', 's', mount)
    self.UpdateProperties(TABLE_IFACE, {'Partitions': dbus.Array(partitions_of(self), signature='o')})
    return dbus.ObjectPath(path)


def mount(self, options):
    logged(self, 'Mount', options)
    if self.props[FILESYSTEM_IFACE]['MountPoints']:
        raise dbus.exceptions.DBusException('Device is already mounted',
                                            name='org.freedesktop.UDisks2.Error.AlreadyMounted')
    where = os.path.join(state['mount_root'], str(self.props[BLOCK_IFACE].get('IdLabel', '')) or 'disk')
    os.makedirs(where, exist_ok=True)
    set_mounted(self, where)
    return where


def set_mounted(partition, where):
    point = dbus.ByteArray(os.fsencode(where) + b'\0')
    partition.UpdateProperties(FILESYSTEM_IFACE, {'MountPoints': dbus.Array([point], signature='ay')})


def add_block(path, interfaces):
    state['main'].AddObject(path, BLOCK_IFACE, {'Device': dbus.ByteArray(b'/dev/' + os.path.basename(path).encode()),
                                                'IdType': '', 'IdLabel': ''}, [])
    block = mockobject.objects[path]
    block.AddMethod(BLOCK_IFACE, 'Format', 'sa{sv}', '', format_block)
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
        add_block(disk, {TABLE_IFACE: {'Partitions': dbus.Array([], signature='o'), 'Type': 'dos'}})
        mockobject.objects[disk].AddMethod(TABLE_IFACE, 'CreatePartition', 'ttssa{sv}', 'o', create_partition)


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


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def MountElsewhere(_self, name, where):
    '''The partition of that name is mounted there, by someone else.'''
    os.makedirs(str(where), exist_ok=True)
    set_mounted(mockobject.objects[BLOCK_ROOT + str(name)], str(where))
