#!/usr/bin/env python3
"""Writes the seed corpora of fuzz/corpus/<harness>/ from the tests' own cases.

    python3 fuzz/make_seeds.py [--native BUILD] [--fuzz FUZZBUILD]

Each seed is a case the tests use (a frame, a block, a settings file, a request), put in the
harness's input layout (the comment at the top of each harness). The plug-ins' streams and
reports are those of their emulated controllers, as the tests play them: with --native BUILD
(a native build holding touchhost and every serial plug-in) the serial ones are taken from
touchhost --emulate as the emulator wrote them to the line (read with strace); with --fuzz
FUZZBUILD (scripts/fuzz.sh's build) the USB harness writes its own from the emulators it
links. Without them those seeds are left as they are.

Plug-ins are picked by their index in name order, as the harnesses pick them: run this again
when a plug-in is added.
"""

import argparse
import glob
import os
import re
import shutil
import struct
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(TOP, "fuzz", "corpus")


def plugins(kind):
    """The plug-ins of serial/ or usb/ in name order (as fuzz/CMakeLists.txt lists them)."""
    names = []
    for lists in glob.glob(os.path.join(TOP, kind, "*", "CMakeLists.txt")):
        names += re.findall(r"^\s*tp_plugin\(\s*(\w+)", open(lists).read(), re.M)
    return sorted(names)


def write(harness, name, data):
    folder = os.path.join(CORPUS, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


def fresh(harness):
    shutil.rmtree(os.path.join(CORPUS, harness), ignore_errors=True)


def le16(v):
    return struct.pack("<H", v)


# --- serial plug-ins ------------------------------------------------------------------------

def emulated_line(native, plugin):
    """The bytes the plug-in's emulated controller wrote to the line, in order."""
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    run = subprocess.run(
        ["strace", "-f", "-qq", "-e", "trace=write,ioctl", "-e", "signal=none", "-xx",
         "-s", "65536", os.path.join(native, "bin", "touchhost"), "--emulate", plugin],
        capture_output=True, text=True, env=env, timeout=120)
    master = None
    out = bytearray()
    for line in run.stderr.splitlines():
        m = re.search(r"ioctl\((\d+), TIOCGPTN", line)
        if m and master is None:
            master = m.group(1)
        m = re.search(r'write\((\d+), "((?:\\x[0-9a-f]{2})*)"', line)
        if m and m.group(1) == master:
            out += bytes.fromhex(m.group(2).replace("\\x", ""))
    return bytes(out)


def serial_seeds(native):
    names = plugins("serial")
    fresh("serial_stream")
    for i, name in enumerate(names):
        line = emulated_line(native, name)
        if not line:
            print(f"make_seeds: no bytes from {name}'s emulated controller", file=sys.stderr)
            continue
        # CTS and carrier up. Once as a stream only, once answering the set-up first.
        write("serial_stream", f"{name}-stream", [i, 0x03, 0, 0] + list(line))
        answers = line[:255]
        write("serial_stream", f"{name}-answers", [i, 0x03, 0, len(answers)] + list(answers)
              + list(line))


def serial_pc_seeds():
    names = plugins("serial")
    fresh("serial_pc")

    def blocks(name, records):
        data = [names.index(name)]
        for kind, block in records:
            data += [kind, len(block)] + list(block)
        write("serial_pc", name, data)

    # Magnus: two noise bytes before a frame; a frame alone.
    blocks("MagnusTouchHandler", [(0, b"\x13\x37\xe1\x00\x01\xe0"), (0, b"\xe1\x00\x01\xe0"),
                                  (2, b"\xd2\x00\x00\x01\xd3\xb4\x04\x80\x34\x12\x56\x40")])
    # SmartTech: noise before a frame, a frame, a short block.
    blocks("SmartTechTouchHandler", [(0, b"\x01\x02\x03\x41\x11\x10\x20\x00\x00"),
                                     (0, b"\x24\xa4\x80\x00\x00\x01"), (0, b"\x41\x11\x10\x20"),
                                     (2, b"\x14\x14\x00\x00\x00\x00\x41\x11\x10\x20\x00\x00")])
    blocks("SanyoTouchHandler", [(0, b"\x80\x01\x02\x03\x04"), (0, b"\x80")])
    # Wacom: the PC's speed commands, whole and split, then a packet.
    blocks("Wacom2TouchHandler", [(1, b"~*F"), (1, b"1\r"), (1, b"\r#"), (1, b"~*F1\r"),
                                  (2, b"\x88\x01\x02\x01\x03\x04\x00\xa0\x01\x02\x03\x04\x05\x06")])


def settings_seeds():
    fresh("touchfoil_settings")
    for i, text in enumerate([b"35", b"120", b"  7", b"0", b"abc", b"9x", b"-5", b"40\n"]):
        write("touchfoil_settings", f"threshold-{i}", text)
    fresh("zytronics_settings")
    for i, text in enumerate([b"e7 75", b"0xe8 0x69\n", b"e9 96 and more", b"E7\t0X96",
                              b"zz", b"e7", b"ffffffff 100000000"]):
        write("zytronics_settings", f"calfile-{i}", text)


# --- descriptors ----------------------------------------------------------------------------

def recordings():
    """(name, vendor, product, report descriptor) of the real devices the tests parse."""
    found = []
    for path in sorted(glob.glob(os.path.join(TOP, "host", "tests", "hid-descriptors", "*.rdesc"))):
        text = open(path).read()
        ids = re.search(r"^I: \d+ ([0-9a-f]+) ([0-9a-f]+)", text, re.M)
        desc = re.search(r"^R: \d+ ([0-9a-f ]+)", text, re.M)
        if ids and desc:
            found.append((os.path.basename(path)[:-6], int(ids.group(1), 16),
                          int(ids.group(2), 16), bytes.fromhex(desc.group(1))))
    return found


# A few of them: touch screens with and without report ids, a pen tablet, a large one.
PICKED = ["3m_0596_0500", "elo-touchsystems_04e7_0022", "egalax-capacitive_0eef_7224",
          "huion_256c_006b", "ilitek_222a_001c", "irtouch_6615_0070", "elan_04f3_000a",
          "advanced_silicon_2149_2306"]


def picked():
    every = {r[0]: r for r in recordings()}
    chosen = [every[n] for n in PICKED if n in every]
    return chosen or recordings()[:8]


def hid_device(vendor, product, report, report_size=64):
    """Device and configuration descriptors of a one-interface HID device."""
    device = bytes([18, 1, 0x10, 1, 0, 0, 0, 8]) + le16(vendor) + le16(product) + bytes(
        [0, 1, 1, 2, 0, 1])
    interface = bytes([9, 4, 0, 0, 1, 3, 0, 0, 0])
    hid = bytes([9, 0x21, 0x11, 1, 0, 1, 0x22]) + le16(len(report))
    endpoint = bytes([7, 5, 0x81, 3]) + le16(report_size) + bytes([4])
    body = interface + hid + endpoint
    config = bytes([9, 2]) + le16(9 + len(body)) + bytes([1, 1, 0, 0xA0, 50]) + body
    return device, config


def descriptors_input(device, config, reports, strings=()):
    out = bytearray([len(device)]) + device + le16(len(config)) + config
    out += bytes([len(reports)])
    for iface, report in reports:
        out += bytes([iface]) + le16(len(report)) + report
    out += bytes([len(strings)])
    for index, s in strings:
        out += bytes([index, len(s)]) + s
    return out


def string_descriptor(text):
    data = text.encode("utf-16-le")
    return bytes([2 + len(data), 3]) + data


def hid_seeds():
    fresh("hid_parsers")
    fresh("hid_recording")
    fresh("usb_config")
    for name, vendor, product, report in picked():
        usage = struct.pack("<I", 0x000D0030)  # pressure, besides the usual usages
        reports = bytearray()
        for r in (bytes(16), bytes([1] + [0x55] * 15), bytes([2] + [0xFF] * 63)):
            reports += le16(len(r)) + r
        write("hid_parsers", name, le16(len(report)) + usage + report + reports)
        text = open(os.path.join(TOP, "host", "tests", "hid-descriptors", name + ".rdesc"),
                    "rb").read()
        write("hid_recording", name, text + b"E: 000000.000000 8 01 02 03 04 05 06 07 08\n"
              b"E: 000000.010000 8 00 00 00 00 00 00 00 00\n")
        device, config = hid_device(vendor, product, report)
        strings = [(0, bytes([4, 3, 0x09, 0x04])), (1, string_descriptor("Maker")),
                   (2, string_descriptor(name))]
        write("usb_config", name, descriptors_input(device, config, [(0, report)], strings))
    for path in sorted(glob.glob(os.path.join(TOP, "tools", "touchhost", "tests", "recordings",
                                              "*.hid"))):
        write("hid_recording", os.path.basename(path), open(path, "rb").read())


# --- the driver table -----------------------------------------------------------------------

def table_rows():
    text = open(os.path.join(TOP, "registry", "SupportedDeviceTable.cpp")).read()
    rows = []
    for m in re.finditer(r"\{\s*(0x[0-9A-Fa-f]+),\s*(0x[0-9A-Fa-f]+),\s*\d+,\s*\d+,\s*"
                         r"\{([^}]*)\},\s*\{([^}]*)\}", text):
        dd = bytes(int(v, 16) for v in re.findall(r"0x[0-9A-Fa-f]+", m.group(3)))
        ifs = bytes(int(v, 16) for v in re.findall(r"0x[0-9A-Fa-f]+", m.group(4)))
        rows.append((int(m.group(1), 16), int(m.group(2), 16), dd, ifs))
    return rows


def table_seeds():
    fresh("driver_table")
    for i, (vendor, product, dd, ifs) in enumerate(table_rows()):
        if len(dd) != 18 or len(ifs) != 9:
            continue
        eps = [1, 2] + [0] * 14
        data = bytearray([0]) + le16(vendor) + le16(product) + dd + ifs
        data += le16(0b110) + bytes(eps) + struct.pack("<i", i)
        data += bytes([7, 5, 0x81, 3, 64, 0, 4]) + bytes([7, 5, 0x82, 3, 16, 0, 4])
        data += bytes([0, 4, 4, 3, 0x09, 0x04]) + bytes([1]) + bytes([len(string_descriptor("Maker"))]) \
            + string_descriptor("Maker")
        write("driver_table", f"row-{i:02d}", data)


# --- the boot-variable store ----------------------------------------------------------------

def nv_seeds():
    fresh("nvdata")

    def image(entries):
        raw = b"".join(e + b"\0" for e in entries) + b"\0"
        return raw + bytes(508 - len(raw)) + bytes(4)

    def ops(*items):
        out = bytearray()
        for op, length, name, value in items:
            out += bytes([op, length]) + name + b"\0" + value + b"\0"
        return out

    typical = image([b"bootargs=console=ttyS0,115200", b"ipaddr=10.0.0.2",
                     b"qvt_param=res=1024x768 rot=0", b"rdinit=/sbin/init"])
    write("nvdata", "typical", bytes([0]) + typical + ops(
        (1, 64, b"ipaddr", b""), (0, 0, b"ipaddr", b"10.0.0.3"), (1, 4, b"bootargs", b""),
        (0, 0, b"res", b"800x600"), (1, 32, b"res", b""), (2, 0, b"rdinit", b""), (3, 0, b"", b"")))
    write("nvdata", "empty", bytes([0]) + image([]) + ops((0, 0, b"a", b"1"), (1, 8, b"a", b"")))
    full = image([b"v%03d=%s" % (i, b"x" * 20) for i in range(18)])
    write("nvdata", "full", bytes([0]) + full + ops((0, 0, b"long", b"y" * 100), (3, 0, b"", b"")))
    write("nvdata", "bad-checksum", bytes([1]) + typical + ops((1, 64, b"ipaddr", b"")))


# --- requests from the PC -------------------------------------------------------------------

def lecb_head(request_type, request, value, index, length, word=0):
    head = bytes([request_type, request]) + le16(value) + le16(index) + le16(length)
    return head + bytes(8) + struct.pack("<I", word) + bytes(20)


def pc_seeds():
    fresh("pc_script")
    write("pc_script", "enumerate", b"# enumerate again, then the vendor requests\n\n"
          b"80 06 0100 0000 0012\n  c0 01 0 0 4   # vendor IN\r\n40 02 1 2 0003 aa BB 0c\n"
          b"40 03 0000 0000 0010 01\n")
    write("pc_script", "hid", b"81 06 2200 0000 0100\n21 0a 0000 0000 0000\n21 09 0302 0001 0002 02 03\n")
    fresh("aic31_call")
    for i, call in enumerate([b"ti_codec_rate_select(11)", b"ti_software_reset()",
                              b"ti_set_volume(0x20,-5)", b" ti_write_reg ( 0x07 , 0xFF ) ",
                              b"f(-2147483648,4294967295)"]):
        write("aic31_call", f"call-{i}", call)

    fresh("usb_passthrough")
    name, vendor, product, report = picked()[0]
    device, config = hid_device(vendor, product, report)
    described = descriptors_input(device, config, [(0, report)], [(0, bytes([4, 3, 9, 4]))])
    requests = bytearray()
    for head, data, reply in [
            (lecb_head(0x80, 6, 0x0100, 0, 18), b"", b"\x00\x00"),
            (lecb_head(0x80, 6, 0x0200, 0, 255), b"", b"\x00\x00"),
            (lecb_head(0x81, 6, 0x2200, 0, 1024), b"", b"\x00\x00"),
            (lecb_head(0x81, 6, 0x2100, 0, 9), b"", b"\x00\x00"),
            (lecb_head(0x21, 10, 0, 0, 0), b"", b"\x00\x00"),
            (lecb_head(0xC0, 1, 0, 0, 4, word=0), b"", b"\x00\x04\x01\x02\x03\x04"),
            (lecb_head(0x40, 2, 1, 2, 3, word=2), b"\xaa\xbb\x0c", b"\x00\x03"),
            (lecb_head(0x21, 9, 0x0302, 1, 2, word=1), b"\x02\x03", b"\x02\x00"),
            (lecb_head(0xA1, 1, 0x0302, 1, 2, word=4), b"", b"\x00\x02\x02\x03")]:
        requests += head + bytes([len(data)]) + data + reply
    write("usb_passthrough", "enumerate", bytes([0]) + described + requests)


# --- USB plug-ins ---------------------------------------------------------------------------

def usb_seeds(fuzz):
    """The USB harness writes its own: it holds the emulated controllers."""
    fresh("usb_plugins")
    folder = os.path.join(CORPUS, "usb_plugins")
    os.makedirs(folder)
    env = dict(os.environ, TP_FUZZ_WRITE_SEEDS=folder, ASAN_OPTIONS="detect_leaks=0")
    subprocess.run([os.path.join(fuzz, "bin", "fuzz_usb_plugins")], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", help="a native build with touchhost and every plug-in")
    parser.add_argument("--fuzz", help="the fuzz build (scripts/fuzz.sh), for the USB plug-ins")
    args = parser.parse_args()
    serial_pc_seeds()
    settings_seeds()
    hid_seeds()
    table_seeds()
    nv_seeds()
    pc_seeds()
    if args.native:
        serial_seeds(os.path.abspath(args.native))
    if args.fuzz:
        usb_seeds(os.path.abspath(args.fuzz))


if __name__ == "__main__":
    main()
