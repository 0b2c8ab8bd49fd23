import inspect
import math
import xml.etree.ElementTree as ET

import pytest
from hypothesis import given
from hypothesis import strategies as st
from model.kesto_model.profile_config import CT_CUSTOM, CT_FULL, CT_HALF, TEST_SECTION, ProfileConfig

from profile_tables import CUSTOM, FULL, GETTERS, HALF, ITEM_SECTIONS
from support import PROJECT, run_host, typed

EXAMPLE = PROJECT / "examples" / "profile.xml"
DEFAULT = object()

# For each kind of getter, texts that no other kind reads in the same way.
SAMPLES = {
    "bool": {"yes": True, "no": False},
    "int": {"71": 71, "-72": -72},
    "hex": {"71": 113, "0xA6": 166},
    "float": {"40": 40.0, "2.5": 2.5},
    "str": {" 71 ": " 71 ", "": ""},
    "charge time": {" FullCT ": FULL, "halfct": HALF, "CUSTOMCT": CUSTOM},
}


def document(sections):
    return f"<Root><Panel_Probe>{sections}</Panel_Probe></Root>"


def outline(element):
    """All that a tree holds, order included."""
    return element.tag, element.items(), element.text, element.tail, [outline(child) for child in element]


@pytest.fixture
def path(tmp_path):
    return tmp_path / "prüfung 測試.xml"


@pytest.fixture
def config_of(path):
    """Makes a ProfileConfig over a file whose one profile holds the given sections."""

    def make(sections):
        path.write_text(document(sections), encoding="utf-8")
        return ProfileConfig(path)

    return make


@pytest.mark.parametrize("name, parameter, section, attribute, kind, default", GETTERS, ids=[row[0] for row in GETTERS])
def test_a_getter_reads_its_own_attribute_with_its_own_default(name, parameter, section, attribute, kind, default):
    config = ProfileConfig(EXAMPLE)
    element = config.profile.find(section + {None: "", "screen": "/ScreenData", "key": "/KeyArrayData"}[parameter])
    assert attribute in element.attrib, "the example holds every setting"

    def read(source=config, index=0):
        return typed(getattr(source, name)(**({parameter: index} if parameter else {})))

    for text, value in SAMPLES[kind].items():
        element.set(attribute, text)
        assert read() == typed(value)
        if parameter:
            assert read(index=-1) == read(index=99) == typed(default)
    element.set(attribute, "half")
    assert read() == typed("half" if kind == "str" else default)
    del element.attrib[attribute]
    assert read() == read(ProfileConfig(None)) == typed(default)


def test_the_constants():
    assert typed((CT_FULL, CT_HALF, CT_CUSTOM)) == typed((FULL, HALF, CUSTOM))
    assert TEST_SECTION == dict(enumerate(ITEM_SECTIONS))


@pytest.mark.parametrize(
    "readers, values, misfits",
    [
        (
            ["sec_bool", "sd_bool"],
            dict.fromkeys([" TRUE ", "Yes", "1", "+5", "9" * 20], True)
            | dict.fromkeys(["false", "NO", "0", "-2", "00", "-" + "9" * 20, "+" + "0" * 30], False),
            ["on", "1.0", "0x1", "", "+", "- 1"],
        ),
        (["sec_int", "sd_int"], {" 42 ": 42, "-3": -3, "+010": 10}, ["0x10", "1.5", "1e3", "", "- 1", "9" * 19]),
        (["sec_hex"], {"FF": 255, " 0Xff ": 255, "16": 22, "-1": -1}, ["G1", "0x", ""]),
        (
            ["sd_double"],
            {" -0.75 ": -0.75, "1e-3": 0.001, ".5": 0.5, "4": 4.0, "-Infinity": -math.inf}
            | {"1e-400": 0.0, "-1e-400": -0.0, "0." + "0" * 400 + "1": 0.0, "1e-99999999999999999999": 0.0},
            ["2,5", "", "1e400", "1" + "0" * 400, "1e99999999999999999999"],
        ),
        (["sec_str", "sd_str", "barcode_field"], {"  ": "  ", "": "", "10": "10"}, []),
    ],
)
def test_a_reader_converts_the_text_or_returns_the_very_default(config_of, readers, values, misfits):
    for text, value in (values | dict.fromkeys(misfits, DEFAULT)).items():
        config = config_of(f'<S A="{text}"><ScreenData A="{text}"/></S>')
        for name in readers:
            read, row = getattr(config, name), [0] * name.startswith("sd_")
            assert typed(read("S", *row, "A", DEFAULT)) == typed(value), (name, text)
            assert read("S", *row, "a", DEFAULT) is read("s", *row, "A", default=DEFAULT) is DEFAULT


def test_the_readers_own_defaults():
    config = ProfileConfig(None)
    of_section = [config.sec_bool, config.sec_int, config.sec_hex, config.sec_str, config.barcode_field]
    of_screen = [config.sd_bool, config.sd_int, config.sd_double, config.sd_str]
    assert typed([read("S", "A") for read in of_section]) == typed([False, 0, 0, "", ""])
    assert typed([read("S", 0, "A") for read in of_screen]) == typed([False, 0, 0.0, ""])
    assert typed([config.sensor_9region_data(0, 0, "A"), config.selfcap_data(0, 0, "DoCheck")]) == typed([0, 0])
    with pytest.raises(TypeError):
        config.sd_int("S", "0", "A")


def test_an_index_counts_the_direct_children_of_its_own_tag_in_the_first_section(config_of):
    config = config_of(
        """
        <S A="9"><ScreenData A="1"/><Other A="2"><ScreenData A="3"/></Other><ScreenData A="4"/></S>
        <S A="8"><ScreenData/><ScreenData/><ScreenData A="5"/></S>
        <SENSOR_KeyArray>
          <ScreenData><KeyArrayData Key_Range="1"/></ScreenData>
          <KeyArrayData Key_Range="2"/><KeyArrayData Key_Range="3"/>
        </SENSOR_KeyArray>
        """
    )
    config.profile.insert(0, ET.Comment("added by the host"))
    assert [config.sd_int("S", row, "A", None) for row in (-1, 0, 1, 2)] == [None, 1, 4, None]
    assert [config.keyarray_range(key) for key in range(3)] == [2, 3, 4000]
    assert [config.sec_int(section, "A") for section in ("S", "S/Other", "*", "[")] == [9, 0, 0, 0]


def test_regions_and_selfcap_items(config_of):
    config = config_of(
        """
        <SENSOR_9Region><ScreenData/><ScreenData>
          <RegionData Upper="12.5"/><Other/><RegionData Upper="120"/>
        </ScreenData></SENSOR_9Region>
        <SENSOR_Selfcap><ScreenData/><ScreenData>
          <RefDeltaData DoCheck="maybe" Upper="12.5"/><Other/><RefDeltaData DoCheck=" Yes " docheck="yes" Upper="120"/>
        </ScreenData></SENSOR_Selfcap>
        """
    )
    for read in (config.sensor_9region_data, config.selfcap_data):
        assert typed(read(1, 1, "Upper")) == typed(120)
        for place in [
            (1, 0, "Upper"),
            (1, 2, "Upper"),
            (1, -1, "Upper"),
            (0, 1, "Upper"),
            (2, 1, "Upper"),
            (1, 1, "X"),
        ]:
            assert read(*place, DEFAULT) is DEFAULT
    assert config.selfcap_data(screen=1, item=1, attr="DoCheck") is True
    assert config.selfcap_data(1, 0, "DoCheck", DEFAULT) is config.selfcap_data(1, 1, "docheck", DEFAULT) is DEFAULT


def test_the_two_lists(config_of):
    config = config_of(
        """
        <HW_VoltageCurrent>
          <Data Name=" VDD" Check="2" Value=" +3300 " Unit="mV " Percent="10"/><Other><Data/></Other><Data Check="on"/>
        </HW_VoltageCurrent>
        <INTEGRATE_FillInDraw>
          <Data X_Start="1" Y_Start="2" X_Stop="3" Y_Stop="-4" WIDTH="5"/><ScreenData><Data/></ScreenData>
          <Data Width="7"/>
        </INTEGRATE_FillInDraw>
        """
    )
    for records, keys, rows in [
        (
            config.hw_voltage_data(),
            "name check value unit percent",
            [(" VDD", True, 3300, "mV ", 10), ("", False, 0, "", 0)],
        ),
        (config.filldraw_patterns(), "x_start y_start x_stop y_stop width", [(1, 2, 3, -4, 5), (0, 0, 0, 0, 80)]),
    ]:
        assert [list(record) for record in records] == [keys.split()] * 2
        assert typed([tuple(record.values()) for record in records]) == typed(rows)


@pytest.mark.parametrize(
    "getter, section, attributes",
    [
        ("hw_voltage_data", "HW_VoltageCurrent", ["Value", "Percent"]),
        ("filldraw_patterns", "INTEGRATE_FillInDraw", ["X_Start", "Y_Start", "X_Stop", "Y_Stop", "WIDTH"]),
    ],
)
def test_a_malformed_number_in_a_list_is_a_value_error(config_of, getter, section, attributes):
    for attribute in attributes:
        for text in ("", "12.5"):
            config = config_of(f'<{section}><Data/><Data {attribute}="{text}"/></{section}>')
            with pytest.raises(ValueError, match=attribute):
                getattr(config, getter)()


def test_without_a_profile_reads_give_defaults_and_edits_are_refused(path):
    path.write_text('<Panel_Probe><CHIP_CheckFW Enable="1"/></Panel_Probe>')
    for source in (None, "", path.parent, str(path.parent / "missing.xml"), path):
        config = ProfileConfig(source)
        assert config.xml_path is source
        assert config.profile is None
        assert (config.tree is None, config.root is None) == (source is not path,) * 2
        assert [idx for idx in range(43) if config.get_test_enable(idx)] == [0]
        assert config.set_test_enable(5, True) is config.apply_section("CHIP_CheckFW", {"A": 1}) is False
        assert config.dump_section("CHIP_CheckFW") is None
        assert config.hw_voltage_data() == config.filldraw_patterns() == []
    assert config.save() is True


@pytest.mark.parametrize("name, position", [("B", 2), ("b", 1), (" B", 1), ("C", 1), ("", 1), (None, 1)])
def test_a_name_selects_the_first_exact_match_or_else_the_first_profile(path, name, position):
    profiles = "".join(f'<Panel_Probe Name="{name}"/>' for name in ("A", "B", "B", ""))
    path.write_text(f'<Root><Other Name="C"/>{profiles}</Root>')
    config = ProfileConfig(path, profile_name=name)
    assert type(config.tree) is ET.ElementTree and config.tree.getroot() is config.root
    assert config.profile is config.root[position]


def test_load_changes_neither_the_path_nor_the_selection(config_of, path):
    config, other = config_of('<S A="1"/>'), path.with_name("other.xml")
    other.write_text(document('<S A="2"/>'))
    config.load(other)
    assert (config.xml_path, config.sec_int("S", "A")) == (path, 1)
    config.change_profile()
    assert config.sec_int("S", "A") == 2
    assert "change_profile" in inspect.getdoc(ProfileConfig.load)


def test_a_load_that_fails_keeps_the_document(config_of, path):
    config = config_of("")
    before = config.tree, config.root
    config.load(path.with_name("missing.xml"))
    path.write_text("<Root><Panel_Probe>")
    for load in (config.load, ProfileConfig):
        with pytest.raises(ET.ParseError):
            load(path)
    assert (config.tree, config.root) == before


@pytest.mark.parametrize(
    "codec, declared", [("utf-8", None), ("utf-8-sig", "UTF-8"), ("utf-16", "UTF-16"), ("latin-1", "ISO-8859-1")]
)
def test_a_file_is_read_in_its_encoding_and_saved_in_utf_8(path, codec, declared):
    declaration = f'<?xml version="1.0" encoding="{declared}"?>' if declared else ""
    path.write_text(declaration + document('<!-- note --><S A="µm">é</S>'), encoding=codec)
    config = ProfileConfig(path)
    assert config.sec_str("S", "A") == "µm"
    config.save()
    assert path.read_bytes() == document('<S A="µm">é</S>').encode()


def test_each_item_has_its_own_switch():
    config = ProfileConfig(EXAMPLE)
    for idx in range(1, 43):
        assert config.set_test_enable(idx, enabled=[]) is True
    for idx in range(1, 43):
        config.set_test_enable(idx, "anything true")
        assert config.profile.find(ITEM_SECTIONS[idx]).get("Enable") == "True"
        assert [item for item in range(-1, 44) if config.get_test_enable(item)] == [0, idx]
        config.set_test_enable(idx, 0)


def test_switching_changes_only_the_first_section_and_never_item_0(config_of):
    config = config_of('<InspectorOptions Enable="0"/><CHIP_DevInfo A="1"/><CHIP_DevInfo Enable="1"/>')
    assert (config.get_test_enable(0), config.get_test_enable(3)) == (True, False)
    assert [config.set_test_enable(idx, False) for idx in (-1, 0, 2, 3, 43)] == [False, False, False, True, False]
    expected = [[("Enable", "0")], [("A", "1"), ("Enable", "False")], [("Enable", "1")]]
    assert [section.items() for section in config.profile] == expected


def test_save_writes_to_the_given_path_or_else_to_its_own(config_of, path):
    config, copy = config_of("<CHIP_DevInfo/>"), path.with_name("copy.xml")
    config.set_test_enable(3, True)
    assert config.save(copy) is True
    assert [ProfileConfig(file).get_test_enable(3) for file in (copy, path)] == [True, False]
    assert config.save("") is True
    assert path.read_bytes() == copy.read_bytes()
    assert set(path.parent.iterdir()) == {path, copy}


def test_a_save_that_fails_leaves_the_old_file_whole(config_of, path):
    config, pathless = config_of("<CHIP_DevInfo/>"), ProfileConfig(None)
    before = path.read_bytes()
    with pytest.raises(ValueError, match="loaded"):
        pathless.save(path)
    pathless.load(path)
    with pytest.raises(ValueError, match="no path"):
        pathless.save()

    config.profile[0].set("Enable", 1)
    with pytest.raises(TypeError):
        config.save()
    assert list(path.parent.iterdir()) == [path]
    assert path.read_bytes() == before


def test_a_dump_is_a_nested_copy_in_document_order(config_of):
    config = config_of('<S B="1" A="2">text<X><Y C="3"/></X><!-- note --><Z/></S>')
    y = {"tag": "Y", "attrs": {"C": "3"}, "children": []}
    children = [{"tag": "X", "attrs": {}, "children": [y]}, {"tag": "Z", "attrs": {}, "children": []}]
    config.dump_section("S")["attrs"].clear()
    assert repr(config.dump_section("S")) == repr({"attrs": {"B": "1", "A": "2"}, "children": children})


def test_dump_apply_and_save_give_back_an_equal_document(path):
    awkward = '<S xmlns:n="urn:n" n:A="&lt;&amp;&quot;&#9;&#10;&#13;" xml:lang="de">a&#13;b<n:X/> tail</S>'
    text = EXAMPLE.read_text(encoding="utf-8").replace("</Panel_Probe>", awkward + "</Panel_Probe><Other>kept</Other>")
    path.write_text(text, encoding="utf-8")
    config = ProfileConfig(path)
    for section in config.profile:
        assert config.apply_section(section.tag, **config.dump_section(section.tag)) is True
    config.save()
    assert outline(ET.parse(path).getroot()) == outline(ET.fromstring(text))


def loaded_files():
    """Documents with what a file may hold and a reader changes: references, CR LF, CDATA, comments, namespaces."""
    pieces = ["x", " ", "\r\n", "&#13;", "&amp;", "]]&gt;", "&#x1F600;", "<!-- c -->", "<?pi x?>", "<![CDATA[<&]]>"]
    texts = st.lists(st.sampled_from(pieces), max_size=3).map("".join)
    values = st.lists(st.sampled_from(["x", "\t", "&#9;", "&#10;", "&#13;", "&lt;", "&quot;", "'"]), max_size=3)
    attributes = st.dictionaries(st.sampled_from(["A", "n:A", "xml:lang"]), values.map("".join), max_size=3)

    def elements(children):
        return st.builds(
            lambda tag, attrs, text, inner, tail: f"<{tag}{attrs}>{text}{''.join(inner)}</{tag}>{tail}",
            st.sampled_from(["S", "n:S"]),
            attributes.map(lambda attrs: "".join(f' {name}="{value}"' for name, value in attrs.items())),
            texts,
            children,
            texts,
        )

    body = st.recursive(elements(st.just([])), lambda inner: elements(st.lists(inner, max_size=3)), max_leaves=8)
    return st.builds(
        lambda default, content: f'<Root xmlns:n="urn:n"{default}>{content}</Root>',
        st.sampled_from(["", ' xmlns="urn:d"']),
        body,
    )


@given(text=loaded_files())
def test_a_loaded_file_always_saves_as_the_same_document(path, text):
    path.write_text(text, encoding="utf-8")
    config = ProfileConfig(path)
    assert config.save() is True
    assert outline(ProfileConfig(path).root) == outline(config.root)


def test_apply_sets_values_by_position_and_creates_no_element(config_of):
    config = config_of('<S B="1" A="2"><X><Y/></X><Z K="kept"/></S>')
    first = {"tag": "Z", "attrs": {"F": 0.001}, "children": [{"attrs": {"T": " x "}, "children": None}, "ignored"]}
    assert config.apply_section("S") is True
    assert config.apply_section("S", {"N": True, "B": 5}, [first, {"attrs": {"F": 2.5}}, {}]) is True
    expected = '<S B="5" A="2" N="True"><X F="0.001"><Y T=" x "/></X><Z K="kept" F="2.5"/></S>'
    assert outline(config.profile[0]) == outline(ET.fromstring(expected))


@pytest.mark.parametrize(
    "entry, error",
    [({}, KeyError), (None, TypeError), ({"attrs": None}, TypeError), ({"attrs": {1: "x"}}, TypeError)],
)
def test_apply_stops_at_a_faulty_entry_and_undoes_nothing(config_of, entry, error):
    config, good = config_of("<S><X/><X/><X/></S>"), {"attrs": {"A": 1}}
    with pytest.raises(TypeError):
        config.apply_section("S", [("A", 1)], [good])
    assert config.profile[0][0].attrib == {}
    with pytest.raises(error):
        config.apply_section("S", {"A": 1}, [good, entry, good])
    assert [element.get("A") for element in config.profile[0].iter()] == ["1", "1", None, None]


@pytest.mark.parametrize(
    "name, value",
    [(name, "x") for name in ("a b", "a ", "", "1a", "n:a", "xmlns", "xmlns:n", "xml:lang", "{urn", 'a="1" b')]
    + [("A", value) for value in ("\x00", "\x1b", "\ufffe", "\ud800", "\udc80")],
)
def test_apply_refuses_an_attribute_that_would_not_read_back(config_of, name, value):
    config, attrs = config_of("<S><X/></S>"), {"Before": 1, name: value, "After": 2}
    for edit in ({"attrs": attrs}, {"children": [{"attrs": attrs}]}):
        with pytest.raises(ValueError):
            config.apply_section("S", **edit)
    assert [element.attrib for element in config.profile[0].iter()] == [{"Before": "1"}] * 2


@given(name=st.text('aé:{}. "=', max_size=5) | st.just("A"), value=st.text())
def test_whatever_apply_accepts_reads_back_from_the_saved_file(config_of, path, name, value):
    config = config_of("<S/>")
    try:
        config.apply_section("S", {name: value})
    except ValueError:
        assert not (name == "A" and value.isprintable())
    else:
        config.save()
        assert ProfileConfig(path).profile[0].attrib == {name: value}


@pytest.mark.parametrize(
    "edit, fault",
    [
        (lambda root: root[0][0].set("Code", "A\x1dB"), r'attribute "Code" of Root/Panel_Probe/S holds "A\\x1dB"'),
        (lambda root: root[0][0].set("Scan code", "1"), 'Root/Panel_Probe/S has an attribute named "Scan code"'),
        (lambda root: setattr(root[0][0], "text", "a\0b"), "the text of Root/Panel_Probe/S "),
        (
            lambda root: root[0][0][0].append(ET.Element("Screen Data")),
            'in Root/Panel_Probe/S/X has the tag "Screen Data"',
        ),
        (lambda root: setattr(root[0][0][0], "tail", "\x0c"), "the text after Root/Panel_Probe/S/X "),
        (lambda root: root.set("xmlns", "urn:x"), 'Root has an attribute named "xmlns"'),
        (lambda root: root.set("xmlns:n", "urn:n"), 'Root has an attribute named "xmlns:n"'),
        (lambda root: root.set("xml:lang", "de"), 'Root has an attribute named "xml:lang"'),
        (lambda root: setattr(root[0][0], "tag", "xml:S"), 'in Root/Panel_Probe has the tag "xml:S"'),
        (
            lambda root: root[0][0].set(ET.QName("Scan code"), "1"),
            'Root/Panel_Probe/S has an attribute named "Scan code"',
        ),
        (lambda root: root.set("Kind", ET.QName("{urn:x}v")), r'attribute "Kind" of Root holds the QName "\{urn:x}v"'),
        (
            lambda root: (setattr(root[0][0], "tag", ET.QName("T")), root[0][0].append(ET.Element(ET.QName("Y Z")))),
            'in Root/Panel_Probe/T has the tag "Y Z"',
        ),
        (
            lambda root: (setattr(root, "tag", ET.QName("Root")), root.set("Kind", "\x1d")),
            'attribute "Kind" of Root holds',
        ),
    ],
    ids=[
        "group separator in a value",
        "blank in a name",
        "NUL in a text",
        "blank in a tag",
        "form feed in a tail",
        "default namespace",
        "namespace prefix",
        "reserved prefix",
        "reserved prefix in a tag",
        "QName with a blank as a name",
        "QName in a namespace as a value",
        "QName with a blank as a tag",
        "QName as the root's tag",
    ],
)
def test_a_save_refuses_what_the_host_set_and_no_document_can_hold(config_of, path, edit, fault):
    config = config_of('<S Enable="True"><X/></S>')
    before = path.read_bytes()
    edit(config.root)
    with pytest.raises(ValueError, match=fault):
        config.save()
    assert path.read_bytes() == before and list(path.parent.iterdir()) == [path]


def test_a_save_keeps_the_tails_of_the_comments_and_instructions_that_the_host_adds(config_of, path):
    config = config_of("<S>a<X/>b</S>")
    comment, instruction = ET.Comment("note"), ET.PI("target", "text")
    comment.tail, instruction.tail = "1", "2"
    config.profile[0].insert(0, comment)
    config.profile[0].append(instruction)
    assert config.save() is True
    assert outline(ProfileConfig(path).root) == outline(ET.fromstring(document("<S>a1<X/>b2</S>")))


class ViewedElement(ET.Element):
    """A host's own kind of element, whose attributes come as a view, as from a dictionary."""

    def items(self):
        return self.attrib.items()


@pytest.mark.parametrize(
    "edit, saved",
    [
        (lambda section: section.set(ET.QName("Q"), "1"), '<S Q="1"><X/></S>'),
        (lambda section: section.set("V", ET.QName("v")), '<S V="v"><X/></S>'),
        (lambda section: setattr(section[0], "tag", ET.QName("Y")), "<S><Y/></S>"),
        (lambda section: setattr(section[0], "tag", "{urn:x}Y"), '<S><n:Y xmlns:n="urn:x"/></S>'),
        (lambda section: section.set("{http://www.w3.org/XML/1998/namespace}lang", "de"), '<S xml:lang="de"><X/></S>'),
        (lambda section: section.append(ViewedElement("Y", B="2", A="1")), '<S><X/><Y B="2" A="1"/></S>'),
    ],
    ids=[
        "QName as a name",
        "QName without a namespace as a value",
        "QName as a tag",
        "namespace in a tag",
        "xml:lang by its namespace",
        "attributes as a view",
    ],
)
def test_a_save_writes_what_the_host_made_in_its_own_form_when_it_reads_back_the_same(config_of, path, edit, saved):
    config = config_of("<S><X/></S>")
    edit(config.profile[0])
    assert config.save() is True
    assert outline(ProfileConfig(path).root) == outline(ET.fromstring(document(saved)))


@pytest.mark.parametrize(
    "write, error",
    [
        (lambda file: file.truncate(2**30), "not well-formed (invalid token): line 1, column 0"),
        (lambda file: file.write(b"<R><Panel_Probe>" + b"<X>" * 2_000_000), "the elements nest deeper than 256 levels"),
    ],
    ids=["1 GB of zero bytes that take no room on the disk", "6 MB of unclosed elements"],
)
def test_a_wrong_file_fails_where_it_goes_wrong_in_little_memory(path, write, error):
    with open(path, "wb") as file:
        write(file)
    host = """
        import resource
        import sys
        import xml.etree.ElementTree as ET
        from model.kesto_model.profile_config import ProfileConfig

        def peak_mb():
            return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024

        before = peak_mb()
        try:
            ProfileConfig(sys.argv[1])
        except ET.ParseError as error:
            print(error)
        print(peak_mb() - before)
    """
    message, growth_mb = run_host(host, path).splitlines()
    assert message == error
    assert int(growth_mb) < 50


def test_ctrl_c_ends_a_load_between_two_pieces(path):
    path.write_text(document('<S A="7">' + "x" * 2**20 + "</Wrong>"))  # A fault in the 17th piece
    host = """
        import ctypes
        import functools
        import operator
        import signal
        import sys
        from model.kesto_model.profile_config import ProfileConfig

        ProfileConfig(sys.argv[2])  # So that no import, which runs Python code, is left for the load below.
        # An interpreter started with Ctrl-C ignored (in the background, under nohup) keeps it ignored.
        signal.signal(signal.SIGINT, signal.default_int_handler)
        # The C library's raise, as a Ctrl-C: Python's own would run the handler at once.
        ctrl_c = functools.partial(ctypes.CDLL(None)["raise"], signal.SIGINT)
        try:
            # Both are called from C, so no step of Python code comes between them to run the handler.
            list(map(operator.call, [ctrl_c, functools.partial(ProfileConfig, sys.argv[1])]))
        except BaseException as error:
            print(type(error).__name__)
    """
    assert run_host(host, path, EXAMPLE) == "KeyboardInterrupt\n"


BOMB = "".join(f'<!ENTITY e{level + 1} "{f"&e{level};" * 10}">' for level in range(12))


@pytest.mark.parametrize(
    "doctype, section",
    [
        (f'[<!ENTITY e0 "boom">{BOMB}]', '<S A="&e12;"/>'),
        ('[<!ENTITY e SYSTEM "{text}">]', "<S>&e;</S>"),
        ('SYSTEM "{dtd}"', "<S>&e;</S>"),
        ('[<!ENTITY % outside SYSTEM "{dtd}"> %outside;]', "<S>&e;</S>"),
    ],
    ids=["bomb", "external entity", "external subset", "external parameter entity"],
)
def test_entities_neither_swell_nor_reach_another_file(path, doctype, section):
    text, dtd = path.with_name("secret.txt"), path.with_name("secret.dtd")
    text.write_text("secret")
    dtd.write_text('<!ENTITY e "secret">')
    path.write_text(f"<!DOCTYPE Root {doctype.format(text=text, dtd=dtd)}>{document(section)}")
    with pytest.raises(ET.ParseError):
        ProfileConfig(path)


@pytest.mark.parametrize(
    "levels, closed, loads", [(256, True, True), (257, True, False), (257, False, False), (100_000, True, False)]
)
def test_a_file_loads_and_saves_up_to_256_levels_of_nesting_and_is_refused_deeper(path, levels, closed, loads):
    opened = '<S A="7">' + "<X>" * (levels - 3)
    path.write_text(document(opened + "</X>" * (levels - 3) + "</S>") if closed else "<Root><Panel_Probe>" + opened)
    if loads:
        before = ET.parse(path).getroot()
        ProfileConfig(path).save()
        assert outline(ET.parse(path).getroot()) == outline(before)
    else:
        with pytest.raises(ET.ParseError, match="deeper than 256 levels"):
            ProfileConfig(path)


def test_nesting_100000_deep_does_not_crash_the_host(path):
    path.write_text(document('<S A="7"/>'))
    before = path.read_bytes()
    host = """
        import sys
        import xml.etree.ElementTree as ET
        from model.kesto_model.profile_config import ProfileConfig

        config = ProfileConfig(sys.argv[1])
        element = config.profile[0]
        for _ in range(100_000):
            element = ET.SubElement(element, "X")
        endless = []
        endless.append({"attrs": {}, "children": endless})
        for call in (config.save, lambda: config.dump_section("S"), lambda: config.apply_section("S", None, endless)):
            try:
                call()
            except (ValueError, RecursionError) as error:
                print(type(error).__name__)
        print(config.sec_int("S", "A"))
        del config
    """
    assert run_host(host, path).split() == ["ValueError", "RecursionError", "RecursionError", "7"]
    assert path.read_bytes() == before
