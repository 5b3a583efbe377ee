#!/usr/bin/env python3
"""The tool as `cmake --install` lays it out under a scratch prefix: exactly the program, its link and what it
carries, with the modes a root installation needs; then the installed program itself, started through its link,
finds its component there and offers to install it. Its alerts are answered as a person would, with Return, over
the toolkit's VNC platform; a stand-in pkexec first on PATH notes any call. The prefix lies in a folder open to
all, so the tool must refuse to run the installed script as root, whoever runs the test.

    install_test.py CMAKE BUILD_DIR INSTALL_DIR BIN_DIR COMPONENT_VERSION COMPONENT_INSTALL_DIR
"""
import filecmp
import glob
import os
import plistlib
import shutil
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77  # the test's SKIP_RETURN_CODE
RETURN_KEY = 0xFF0D


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def expect(condition, message):
    if not condition:
        fail(message)


def installed_files(prefix):
    """Every file and link under the prefix, relative to it; every folder must be 0755."""
    found = set()
    for folder, folders, files in os.walk(prefix):
        for name in folders:
            path = os.path.join(folder, name)
            mode = stat.S_IMODE(os.lstat(path).st_mode)
            expect(mode == 0o755, f"folder {path} has mode {mode:o}, not 755")
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), prefix))
    return found


def check_layout(prefix, build, install_dir, bin_dir, version):
    program = os.path.join(install_dir, "bin", "azrocryptdriveqt")
    resources = os.path.join(install_dir, "Resources")
    package = os.path.join(resources, "Velmo Component.pkg")
    built = os.path.join(build, "Resources")
    # Installed path -> (the build's file it copies, mode); the link is checked apart.
    carried = {os.path.join(resources, "DriveIcon.icns"): (os.path.join(built, "DriveIcon.icns"), 0o644)}
    for translation in glob.glob(os.path.join(built, "*.qm")):
        carried[os.path.join(resources, os.path.basename(translation))] = (translation, 0o644)
    expect(any(name.endswith("azrocryptdriveqt_en.qm") for name in carried), "the build made no translation")
    for part, mode in (("Contents/Info.plist", 0o644), ("Contents/Resources/70-velmo-azro.rules", 0o644),
                       ("install-component", 0o755)):
        carried[os.path.join(package, part)] = (os.path.join(built, "Velmo Component.pkg", part), mode)
    carried[program] = (os.path.join(build, "app", "azrocryptdriveqt"), 0o755)
    link = os.path.join(bin_dir, "azrocryptdriveqt")

    # Nothing else: not the software drive, not the tests.
    found = installed_files(prefix)
    expect(found == set(carried) | {link}, f"installed {sorted(found)}, expected {sorted(set(carried) | {link})}")
    for path, (source, mode) in carried.items():
        full = os.path.join(prefix, path)
        status = os.lstat(full)
        expect(stat.S_ISREG(status.st_mode), f"{path} is not a regular file")
        expect(stat.S_IMODE(status.st_mode) == mode, f"{path} has mode {stat.S_IMODE(status.st_mode):o}")
        if path != program:  # the installed program may be rewritten (its run path)
            expect(filecmp.cmp(full, source, shallow=False), f"{path} differs from {source}")

    # A relative link, so that the whole prefix may move; the program's folder then has the resources beside it.
    target = os.readlink(os.path.join(prefix, link))
    expect(not os.path.isabs(target), f"the link {link} points to the absolute {target}")
    expect(os.path.realpath(os.path.join(prefix, link)) == os.path.realpath(os.path.join(prefix, program)),
           f"the link {link} does not lead to {program}")
    beside = os.path.join(os.path.dirname(os.path.realpath(os.path.join(prefix, program))), "..", "Resources")
    expect(os.path.realpath(beside) == os.path.realpath(os.path.join(prefix, resources)),
           "the resources are not in ../Resources beside the program's folder")

    with open(os.path.join(prefix, package, "Contents", "Info.plist"), "rb") as info:
        information = plistlib.load(info)
    expect(information.get("CFBundleVersion") == version,
           f"the installed package has version {information.get('CFBundleVersion')}, not {version}")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def receive(connection, size):
    data = b""
    while len(data) < size:
        more = connection.recv(size - len(data))
        if not more:
            raise OSError("the tool closed its screen")
        data += more
    return data


def press_return_until_it_ends(tool, port, deadline):
    """Connects to the tool's screen (RFB 3.3, no authentication) and presses Return every half second."""
    while True:
        if tool.poll() is not None or time.monotonic() > deadline:
            return
        try:
            connection = socket.create_connection(("127.0.0.1", port), timeout=5)
            break
        except OSError:
            time.sleep(0.1)
    with connection:
        try:
            receive(connection, 12)  # the server's version
            connection.sendall(b"RFB 003.003\n")
            expect(struct.unpack(">I", receive(connection, 4))[0] == 1, "the screen asks for authentication")
            connection.sendall(b"\x01")  # shared
            name_length = struct.unpack(">I", receive(connection, 24)[20:])[0]
            receive(connection, name_length)
            while tool.poll() is None and time.monotonic() < deadline:
                for down in (1, 0):
                    connection.sendall(struct.pack(">BBxxI", 4, down, RETURN_KEY))
                time.sleep(0.5)
        except OSError:
            pass  # the tool ended meanwhile


def run_installed_tool(prefix, scratch, install_dir, bin_dir, component_install_dir):
    if os.path.exists(component_install_dir):
        print(f"SKIP: a component is installed at {component_install_dir}, so the installed tool would not offer "
              "to install its own; the layout was checked, the tool not run")
        return SKIPPED
    work = tempfile.mkdtemp(prefix="azro-installed-tool-")
    try:
        runtime = os.path.join(work, "runtime")
        registry = os.path.join(work, "registry")
        stand_in = os.path.join(work, "bin")
        for folder in (runtime, registry, stand_in):
            os.mkdir(folder, 0o700)
        called = os.path.join(work, "pkexec called")
        with open(os.path.join(stand_in, "pkexec"), "w") as pkexec:
            pkexec.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{called}'\n")
        os.chmod(os.path.join(stand_in, "pkexec"), 0o755)

        # Under the leak checker of a sanitizer build: the toolkit's VNC platform leaks a few buffers of its own.
        suppressions = os.path.join(work, "leaks.supp")
        with open(suppressions, "w") as leaks:
            leaks.write("leak:libqvnc.so\n")
        leak_options = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"), f"suppressions={suppressions}"]))

        port = free_port()
        environment = dict(os.environ, QT_QPA_PLATFORM=f"vnc:port={port}", XDG_RUNTIME_DIR=runtime,
                           AZRO_DRIVE_SOURCE="software", AZRO_DRIVE_REGISTRY=registry,
                           PATH=stand_in + os.pathsep + os.environ.get("PATH", ""),
                           QT_LOGGING_RULES="default.debug=true", LSAN_OPTIONS=leak_options)
        log = os.path.join(work, "output")
        with open(log, "w") as output:
            # No arguments: the tool has no options of its own.
            tool = subprocess.Popen([os.path.join(prefix, bin_dir, "azrocryptdriveqt")], env=environment,
                                    stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
            deadline = time.monotonic() + 40
            press_return_until_it_ends(tool, port, deadline)
            try:
                tool.wait(timeout=max(0, deadline - time.monotonic()))  # it may close its screen before it ends
            except subprocess.TimeoutExpired:
                tool.kill()
                tool.wait()
                fail("the installed tool did not end once its alerts were answered")
        with open(log) as output:
            printed = output.read()
        print(printed, end="")

        script = os.path.realpath(os.path.join(prefix, install_dir, "Resources", "Velmo Component.pkg",
                                               "install-component"))
        # Root's installed script is refused for the open folder above it; anyone else's for the script itself.
        offender = os.path.realpath(scratch) if os.geteuid() == 0 else script
        expect(tool.returncode == 0, f"the installed tool ended with status {tool.returncode}")
        expect(f"Not running {script} as root because of {offender}" in printed,
               "the installed tool did not find its install script, or did not refuse it")
        expect("Velmo SCSI Driver installation failed" in printed, "no trace of the failed installation")
        expect(not os.path.exists(called), "pkexec was called")
        return 0
    finally:
        shutil.rmtree(work)


def main():
    cmake, build, install_dir, bin_dir, version, component_install_dir = sys.argv[1:]
    scratch = tempfile.mkdtemp(prefix="azro-install-")
    try:
        os.chmod(scratch, 0o777)
        prefix = os.path.join(scratch, "prefix")
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        check_layout(prefix, build, install_dir, bin_dir, version)
        status = run_installed_tool(prefix, scratch, install_dir, bin_dir, component_install_dir)
        if status == 0:
            print("the installed tool found its component and refused to run it as root from a folder open to all")
        return status
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    sys.exit(main())
