#!/usr/bin/env python3
"""Checks the application manifest inside a Windows program file, as the package test ships it:
the RT_MANIFEST resource 1 (the one Windows reads when it starts the program) must be well-formed
XML asking for no elevation, naming Windows 7 to 11, depending on the common controls 6 and
declaring long-path and DPI awareness.

Usage: check-manifest.py PROGRAM.exe   (exit 1 naming what is missing)
"""
import struct
import sys
import xml.etree.ElementTree as ET

RT_MANIFEST = 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"

SUPPORTED_OS = {
    "Windows 7": "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "Windows 8": "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "Windows 8.1": "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "Windows 10 and 11": "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}


def resource(image, type_id, name_id):
    """The bytes of the first language of resource type_id/name_id, or None."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        return None
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", image, directories + 2 * 8)
    if rsrc_size == 0:
        return None
    table = []
    for i in range(sections):
        _, virtual_size, rva, raw_size, raw = struct.unpack_from(
            "<8sIIII", image, optional + optional_size + i * 40)
        table.append((rva, max(virtual_size, raw_size), raw))

    def offset(rva):
        for start, size, raw in table:
            if start <= rva < start + size:
                return rva - start + raw
        raise ValueError("address outside the sections")

    base = offset(rsrc_rva)

    def entry(directory, wanted):
        named, ids = struct.unpack_from("<HH", image, directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", image, directory + 16 + i * 8)
            if wanted is None or name == wanted:
                return target
        return None

    level = base
    for wanted in (type_id, name_id, None):
        target = entry(level, wanted)
        if target is None:
            return None
        if target & 0x80000000:
            level = base + (target & 0x7FFFFFFF)
        else:
            data_rva, size = struct.unpack_from("<II", image, base + target)
            start = offset(data_rva)
            return image[start:start + size]
    return None


def problems(manifest):
    try:
        root = ET.fromstring(manifest)
    except ET.ParseError as error:
        return [f"the manifest is not well-formed XML: {error}"]
    found = []
    level = root.find(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/"
                      f"{ASM_V3}requestedExecutionLevel")
    if level is None or level.get("level") != "asInvoker":
        found.append("no requestedExecutionLevel asInvoker")
    ids = {os.get("Id", "").lower()
           for os in root.iterfind(f"{COMPAT}compatibility/{COMPAT}application/"
                                   f"{COMPAT}supportedOS")}
    found += [f"no supportedOS for {name}" for name, guid in SUPPORTED_OS.items()
              if guid not in ids]
    controls = [identity for identity in root.iterfind(
        f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")
        if identity.get("name") == "Microsoft.Windows.Common-Controls"
        and identity.get("version") == "6.0.0.0"]
    if not controls:
        found.append("no dependency on the common controls 6.0.0.0")
    settings = f"{ASM_V3}application/{ASM_V3}windowsSettings/"
    for space, name in ((SETTINGS_2005, "dpiAware"), (SETTINGS_2016, "longPathAware")):
        value = root.find(settings + space + name)
        if value is None or (value.text or "").strip().lower() != "true":
            found.append(f"{name} is not true")
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    path = sys.argv[1]
    with open(path, "rb") as file:
        manifest = resource(file.read(), RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID)
    if manifest is None:
        print(f"{path}: no application manifest (RT_MANIFEST 1)", file=sys.stderr)
        return 1
    found = problems(manifest)
    for problem in found:
        print(f"{path}: {problem}", file=sys.stderr)
    if not found:
        print(f"{path}: the manifest asks for asInvoker, Windows 7 to 11, the common controls 6, "
              "long paths and DPI awareness")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
