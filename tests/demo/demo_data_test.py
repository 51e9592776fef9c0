#!/usr/bin/env python3
"""Checks the demo product that demo/make-demo writes against what the setup reads from it.

    demo_data_test.py [PATH-TO-MAKE-DEMO] [unittest options]
"""

import hashlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from pathlib import Path
from xml.etree import ElementTree

MAKE_DEMO = Path(__file__).resolve().parents[2] / "demo" / "make-demo"

# The keys that the wizard, its pages and the actions look up (every page also reads
# "Title" and "Description"); the finish page adds one key per action of the script.
COMMON_KEYS = ["Caption", "bBack", "bNext", "bInstall", "bUninstall", "bFinish", "lBrowse",
               "lNewFolder", "lCancel", "lOk", "QM", "QM2", "QM3", "E1", "E3", "E4", "E5", "ED1",
               "ED2"] + \
              [f"A{i}" for i in range(1, 10)]
PAGE_KEYS = {
    "PageWelcome": ["L1", "L2"],
    "PageLicense": ["L1"],
    "PageSetup": ["LB1", "Browse", "CB1", "CB4", "LB2", "CB3", "CB3Hint", "CB2", "W1", "W3"],
    "PageAddons": ["L0", "CB1", "CB2", "CB3", "L1", "L2"],
    "PageIntegration": ["LB1", "CB1", "CB2", "LB2", "CB4", "CB4Hint", "CB3", "CB5"],
    "PageReadyToInstall": [],
    "PageInstall": ["L1"],
    "PageUninstall": ["L1"],
    "PageFinish": ["L1", "L2", "E1", "E2", "L3"],
    "PageUninstallFinish": ["L1", "L2", "E1", "E2"],
    "PageUninstallParams": ["CB1", "CB2"],
}
# Texts used as format strings, with their number of "%s".
FORMAT_KEYS = {("Common", "QM2"): 1, ("Common", "QM3"): 2, ("Common", "E1"): 1,
               ("Common", "E3"): 1, ("Common", "E5"): 1, ("Common", "ED1"): 1, ("Common", "ED2"): 1,
               ("PageAddons", "L1"): 1, ("PageAddons", "L2"): 2}
VARIABLES = {"$DEST", "$TEMP", "$LINK", "$NAME", "$VERSION", "$DESKTOP", "$STARTMENU",
             "$PROGRAMS"}
LANGUAGES = {"English.lng": ("1033", "EN"), "German.lng": ("1031", "DE"),
             "Russian.lng": ("1049", "RU")}
SETTINGS = ["ProductName", "ProductVersion", "BuildDate", "ProductVersionId", "ProductVersionNo",
            "Publisher", "HomePage"]


def make_demo(out, *args):
    return subprocess.run([sys.executable, str(MAKE_DEMO), str(out), *args], capture_output=True,
                          text=True)


def decode_text(data):
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le")
    raise AssertionError("no UTF-16LE byte-order mark")


def read_ini(data):
    """[(section, [(key, value)])], read the way the setup's INI class reads: '[' starts a
    header, other lines split at the first '=', lines before the first header are lost."""
    sections = []
    for line in re.split(r"\r\n|\r|\n", decode_text(data)):
        if not line:
            continue
        if line.startswith("["):
            sections.append((line[1:-1], []))
        elif sections:
            key, _, value = line.partition("=")
            sections[-1][1].append((key, value))
    return sections


def ini_dict(sections):
    return {name: dict(lines) for name, lines in sections}


def package_name(element):
    text = (element.text or "").strip()
    return text or re.split(r"[:\\/]", element.get("name", ""))[-1]


def files_under(folder):
    return sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file())


def png_info(data):
    """(width, height) of a PNG after checking its chunks, CRCs and image data."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "PNG signature"
    pos, chunks = 8, []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, f"CRC of {kind}"
        chunks.append((kind, body))
        pos += 12 + length
    assert chunks[0][0] == b"IHDR" and chunks[-1][0] == b"IEND"
    width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert depth == 8 and color in (2, 6) and interlace == 0
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = 1 + width * (3 if color == 2 else 4)
    assert len(raw) == height * stride, "image data size"
    assert all(raw[row * stride] <= 4 for row in range(height)), "row filter"
    return width, height


def rtf_text(rtf):
    """The characters of an RTF body: \\uN escapes decoded, the fallback byte skipped."""
    units = []
    pos = 0
    while pos < len(rtf):
        m = re.match(r"\\u(-?\d+)(\\'[0-9a-f]{2}|.)", rtf[pos:])
        if m:
            units.append(int(m.group(1)) & 0xFFFF)
            pos += m.end()
        else:
            units.append(ord(rtf[pos]))
            pos += 1
    return struct.pack(f"<{len(units)}H", *units).decode("utf-16-le")


class DemoTreeChecks:
    """Checks every build must pass, whatever its version."""

    def check_script(self, out, name, version_id):
        setup, product = out / "setup", out / "product"
        script_text = (setup / "Install.xml").read_text(encoding="utf-8")
        root = ElementTree.fromstring(script_text.encode("utf-8"))
        settings = {s.get("name"): s.get("value") for s in root.iterfind("product/Settings/*")}
        self.assertEqual(sorted(settings), sorted(SETTINGS))
        self.assertTrue(all(settings.values()))
        self.assertEqual(settings["ProductName"], name)
        self.assertEqual(settings["ProductVersionId"], str(version_id))

        components = root.findall("product/Components/File")
        targets = {c.get("name") for c in components}
        self.assertTrue(all(t.startswith("$DEST\\") for t in targets))
        packaged = {package_name(c).replace("\\", "/") for c in components}
        product_files = set(files_under(product))
        self.assertEqual(packaged - product_files, set(), "components without a product file")
        self.assertEqual(product_files - packaged, set(), "product files no component installs")

        # Every path template: a backslash followed by "n" would expand to a line break.
        for element in root.iter():
            for text in (element.get("name") or "", element.text or ""):
                self.assertNotIn("\\n", text, "template with a backslash-n")

        for group in ("Shortcuts", "Actions"):
            for entry in root.iterfind(f"product/{group}/File"):
                target = entry.text if group == "Shortcuts" else entry.get("name")
                self.assertTrue(target in targets or target == "$DEST\\Uninstall.exe",
                                f"{group} entry for {target}, which is not installed")
        links = [s.get("name") for s in root.iterfind("product/Shortcuts/File")]
        self.assertTrue(any(l.startswith("$DESKTOP\\") for l in links))
        self.assertTrue(any(l.startswith("$STARTMENU\\") for l in links))
        return root


class CurrentBuildTest(unittest.TestCase, DemoTreeChecks):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(prefix="demo-test-"))
        cls.out = cls.tmp / "out"
        result = make_demo(cls.out)
        if result.returncode != 0:
            raise AssertionError("make-demo failed: " + result.stderr)
        cls.setup = cls.out / "setup"
        cls.languages = {name: read_ini((cls.setup / name).read_bytes()) for name in LANGUAGES}
        cls.script = ElementTree.parse(cls.setup / "Install.xml").getroot()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def strings(self, name):
        return {(section, key): value for section, lines in self.languages[name]
                if section != "File" for key, value in lines}

    def test_language_files_are_utf16le_ini_with_bom(self):
        for name in LANGUAGES:
            data = (self.setup / name).read_bytes()
            text = decode_text(data)
            self.assertTrue(text.endswith("\r\n"), name)
            self.assertNotRegex(text, r"(?<!\r)\n", f"{name}: bare LF")
            for section, lines in self.languages[name]:
                keys = [k.lower() for k, _ in lines]
                self.assertEqual(len(keys), len(set(keys)), f"{name} [{section}]: duplicate key")

    def test_file_section_describes_each_language(self):
        for name, (lang_id, family) in LANGUAGES.items():
            info = ini_dict(self.languages[name])["File"]
            self.assertEqual((info["LangId"], info["Family"]), (lang_id, family), name)
            self.assertTrue(info["Name"] and info["Author"], name)
            self.assertRegex(info["VersionId"], r"^\d+$")
            icon = bytes.fromhex(info["Icon"])
            self.assertEqual(icon[:6], b"\x00\x00\x01\x00\x01\x00", f"{name}: icon header")
            self.assertEqual(icon[6:8], b"\x10\x10", f"{name}: 16 x 16 icon")
            (size, offset) = struct.unpack("<II", icon[14:22])
            self.assertEqual(offset + size, len(icon))

    def test_every_language_has_exactly_the_keys_of_english(self):
        english = {s: {k.lower() for k, _ in lines} for s, lines in self.languages["English.lng"]}
        for name in LANGUAGES:
            other = {s: {k.lower() for k, _ in lines} for s, lines in self.languages[name]}
            self.assertEqual(sorted(other), sorted(english), f"{name}: sections")
            for section, keys in english.items():
                self.assertEqual(other[section] - keys, set(), f"{name} [{section}]: extra")
                self.assertEqual(keys - other[section], set(), f"{name} [{section}]: missing")

    def test_english_has_every_key_the_setup_reads(self):
        strings = self.strings("English.lng")
        wanted = [("Common", k) for k in COMMON_KEYS]
        for page, keys in PAGE_KEYS.items():
            wanted += [(page, k) for k in ["Title", "Description"] + keys]
        wanted += [("PageFinish", package_name(a))
                   for a in self.script.iterfind("product/Actions/File")]
        missing = [k for k in wanted if not strings.get(k)]
        self.assertEqual(missing, [])

    def test_german_and_russian_are_translated(self):
        english = self.strings("English.lng")
        for name, script in (("German.lng", r"[a-zA-ZäöüßÄÖÜ]"), ("Russian.lng", r"[а-яА-ЯёЁ]")):
            strings = self.strings(name)
            same = [k for k, v in strings.items() if v == english[k]]
            self.assertLess(len(same), len(strings) // 10, f"{name}: untranslated {same}")
            foreign = [k for k, v in strings.items() if not re.search(script, v)]
            self.assertLess(len(foreign), len(strings) // 10, f"{name}: {foreign}")

    def test_formats_and_variables_survive_translation(self):
        english = self.strings("English.lng")
        for key, count in FORMAT_KEYS.items():
            self.assertEqual(english[key].count("%s"), count, key)
        for name in LANGUAGES:
            for key, value in self.strings(name).items():
                directives = re.findall(r"%.", value)
                self.assertEqual(directives, re.findall(r"%.", english[key]), f"{name} {key}")
                unknown = set(re.findall(r"\$[A-Z]+", value)) - VARIABLES
                self.assertEqual(unknown, set(), f"{name} {key}")

    def test_script_matches_the_product(self):
        root = self.check_script(self.out, "KOVA", 5030)
        components = root.findall("product/Components/File")
        families = {c.get("lang-family") for c in components} - {None}
        self.assertEqual(families, {"EN", "DE", "RU"})
        renamed = [c for c in components if c.text and c.text.strip() and
                   package_name(c).split("\\")[-1] != c.get("name").split("\\")[-1]]
        self.assertTrue(renamed, "no component installed under a name of its own")

    def test_licence_for_every_family(self):
        licences = {f.get("lang-family"): f.get("name")
                    for f in self.script.iterfind("setup/license/File")}
        self.assertEqual(sorted(licences), ["DE", "EN", "RU"])
        title = {"EN": "License Agreement", "DE": "Lizenzvereinbarung",
                 "RU": "Лицензионное соглашение"}
        for family, name in licences.items():
            data = (self.setup / name).read_bytes()
            rtf = data.decode("ascii")  # anything else must be escaped
            self.assertRegex(rtf, r"^\{\\rtf1\\ansi\\ansicpg(1252|1251)\\")
            unescaped = re.sub(r"\\[\\{}]", "", rtf)
            self.assertEqual(unescaped.count("{"), unescaped.count("}"), name)
            self.assertIn(title[family], rtf_text(rtf), name)
        self.assertRegex((self.setup / licences["RU"]).read_text("ascii"), r"\\u10[0-9]{2}")

    def test_pictures_are_valid_pngs_of_their_size(self):
        sizes = {"wizard_light.png": (188, 435), "wizard_dark.png": (188, 435),
                 "header.png": (640, 53), "header_dark.png": (640, 53)}
        for name, size in sizes.items():
            self.assertEqual(png_info((self.setup / name).read_bytes()), size, name)

    def test_addons_description(self):
        lines = [l for l in re.split(r"\r\n", decode_text((self.setup / "addons.ini").read_bytes()))
                 if l]
        values = dict(l.partition("=")[::2] for l in lines)
        self.assertLessEqual({"P1", "P2", "P3", "P4", "CL", "I0", "L0", "L1", "L2"}, set(values))
        self.assertEqual(re.findall(r"%.", values["CL"]), ["%s"])
        self.assertTrue((self.setup / values["P4"]).is_file())
        png_info((self.setup / values["I0"]).read_bytes())
        # The page shows the picture on either theme's background: it carries its own alpha.
        picture = (self.setup / values["I0"]).read_bytes()
        self.assertEqual(picture[25], 6, "an RGBA picture")

    def test_package_names_do_not_collide(self):
        # The setup looks names up ignoring case, in the product package first.
        product = [p.replace("/", "\\").lower() for p in files_under(self.out / "product")]
        setup = [p.lower() for p in files_under(self.setup)]
        self.assertEqual(len(product), len(set(product)))
        self.assertEqual(set(product) & set(setup), set())

    def test_product_has_the_requested_size(self):
        files = [f for f in (self.out / "product").rglob("*") if f.is_file()]
        total = sum(f.stat().st_size for f in files)
        self.assertAlmostEqual(total / (8 * 1024 * 1024), 1.0, delta=0.02)
        self.assertGreater(len(files), 200)


class OtherBuildsTest(unittest.TestCase, DemoTreeChecks):
    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="demo-test-"))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def build(self, *args):
        out = self.tmp / "-".join(a.strip("-") for a in args)
        result = make_demo(out, "--size-mb", "1", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return out

    def test_version_3_uses_its_own_names(self):
        out = self.build("--version", "3.60")
        self.check_script(out, "KOVA3", 3600)
        product = set(files_under(out / "product"))
        self.assertLessEqual({"KOVA3.exe", "System/kova_menu32.dll", "System/kova_menu64.dll",
                              "Skins/Classic.vsk4"}, product)
        self.assertNotIn("Elevator.exe", product)
        self.assertIn("KOVA3-cat.db", files_under(out / "profile"))
        config = ini_dict(read_ini((out / "config" / "KOVA3.ini").read_bytes()))
        self.assertEqual(config["System"]["Version"], "3600")

    def test_version_4_50(self):
        out = self.build("--version", "4.50")
        self.check_script(out, "KOVA", 4500)
        product = set(files_under(out / "product"))
        self.assertIn("Elevator.exe", product)
        self.assertFalse({"System/kova_menu32.dll", "Skins/Classic.vsk4"} & product)

    def test_file_count_tops_up_with_data_files(self):
        out = self.build("--files", "1234")
        self.check_script(out, "KOVA", 5030)
        product = files_under(out / "product")
        self.assertEqual(len(product), 1234)
        self.assertIn("KOVA.exe", product)
        # Fewer files than the player has already: the player's own files only.
        self.assertEqual(len(files_under(self.build("--files", "10") / "product")),
                         len(files_under(self.build() / "product")))

    def test_programs_given_replace_the_stand_ins(self):
        program = self.tmp / "program"
        program.write_bytes(b"MZ the program")
        out = self.build("--elevator", str(program), "--addons-setup", str(program))
        self.assertEqual((out / "product" / "Elevator.exe").read_bytes(), program.read_bytes())
        addons = decode_text((out / "setup" / "addons.ini").read_bytes())
        installer = re.search(r"^P4=(.*)$", addons, re.M).group(1).strip()
        self.assertEqual((out / "setup" / installer).read_bytes(), program.read_bytes())

    def test_same_arguments_give_the_same_files(self):
        def digests(out):
            return {p: hashlib.sha256((out / p).read_bytes()).hexdigest() for p in files_under(out)}

        first = digests(self.build("--seed", "7"))
        second = digests(self.build("--seed=7"))
        self.assertEqual(first, second)
        self.assertNotEqual(first, digests(self.build("--seed", "8")))

    def test_bad_arguments_fail_and_write_nothing(self):
        for args in (["--version", "5.3"], ["--size-mb", "0"], ["--elevator", "/nonexistent"],
                     ["--addons-setup", "/nonexistent"], ["--files", "-1"]):
            out = self.tmp / "bad"
            result = make_demo(out, *args)
            self.assertNotEqual(result.returncode, 0, args)
            self.assertIn("make-demo:", result.stderr, args)
            self.assertFalse(out.exists(), args)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        MAKE_DEMO = Path(sys.argv.pop(1))
    unittest.main()
