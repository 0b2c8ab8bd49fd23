import pytest
from model.kesto_model import device_facts
from model.kesto_model.device_facts import AllVariables, KeyArrayVariables, ScreenVariables

from support import published_fields, typed


def each(value, names):
    return dict.fromkeys(names.split(), value)


DEFAULTS = {
    AllVariables: {
        **each(0, "QVR_DeviceIndex QVR_Bus QVR_SlaveAddress QVR_FamilyID QVR_VariantID QVR_RevisionID QVR_FWVersion"),
        **each(0, "QVR_CFGVersion QVR_CFGVersionInternal QVR_BootloaderID QVR_PID QVR_Checksum QVR_ChipX QVR_ChipY"),
        **each(0, "QVR_ChargeTime QVR_AA_X_Size QVR_AA_Y_Size QVR_BulkSupport QVR_Bridge_GPIO QVR_GPIO"),
        **each(0, "Count_T62 Count_T72"),
        **each("", "QVR_UsbPort QVR_OpenDevice QVR_ChipName QVR_UID QVR_TmpGrade QVR_EngSampleStatus"),
        **each(False, "QVR_isAddrSwap QVR_isDebug QVR_isDetectChip QVR_isBootloader QVR_isPowerCtrl QVR_PinFault"),
        **each(False, "bGotUpdatedControllerInfo bSupportIgnoreNodes bGKeySupported"),
        **each(9999, "QVR_AA_X_Org QVR_AA_Y_Org"),
        **each(25, "SelfTestObjControl SelfTestObjPINFault SelfTestObjSIGLIM"),
        **each([], "ScreenList KeyArrayList"),
        "QVR_ExtAppResult": "ExtApp_Result_00.txt",
        "QVR_isBridgeBoardCompatible": True,
        "Count_Screen": 5,
        "CountKeyArray": 3,
        "TouchScreenType": 100,
        "DescendantVars": {},
    },
    ScreenVariables: {
        **each(0, "screen_X_Org screen_Y_Org screen_X_Size screen_Y_Size screen_Touch_Gain screen_Touch_DXGain"),
        **each(0, "screen_TCHTHR screen_X_Range screen_Y_Range ScreenRefAverage ScreenRef2Average"),
        **each(0, "ReportIDStart ReportIDEnd ReportIDCountOfScreen"),
        **each(False, "screenEnable screen_INVERTX screen_INVERTY screen_SWITCHXY screen_P2PMUTUALEN"),
        **each(False, "screen_SLIDEREN screen_ULTRAWIDEEN"),
    },
    KeyArrayVariables: {
        **each(0, "KeyArray_X_Org KeyArray_Y_Org KeyArray_X_Size KeyArray_Y_Size KeyArray_Gain KeyArray_TCHTHR"),
        **each(0, "ReportIDStart ReportIDEnd ReportIDCountOfKeyArray"),
        **each(False, "KeyArrayEnable GKeyEnable"),
    },
}


@pytest.mark.parametrize("record", DEFAULTS)
def test_a_new_record_holds_exactly_its_defaults(record):
    assert typed(published_fields(record())) == typed(DEFAULTS[record])


@pytest.mark.parametrize(
    "name, constants",
    [
        ("Protocol", {"NA": 0, "OBP": 1, "HID": 2, "Inbox": 3, "I2C_HA": 4}),
        ("TouchScreenObjectType", {"ObjectT9": 9, "ObjectT100": 100}),
        ("SelfTestObjectType", {"ObjectT25": 25, "ObjectT10": 10, "ObjectT11": 11, "ObjectT12": 12}),
    ],
)
def test_constants_are_plain_integers(name, constants):
    published = {key: value for key, value in vars(getattr(device_facts, name)).items() if not key.startswith("__")}
    assert typed(published) == typed(constants)


@pytest.mark.parametrize("index, digits", [(0, "00"), (10, "0A"), (255, "FF"), (256, "100")])
def test_the_device_index_names_the_result_file(index, digits):
    av = AllVariables()
    av.set_device_index(idx=index)
    assert (av.QVR_DeviceIndex, av.QVR_ExtAppResult) == (index, f"ExtApp_Result_{digits}.txt")


@pytest.mark.parametrize(
    "family, updated, real", [(0, True, False), (-1, True, False), (1, False, False), (1, True, True)]
)
def test_real_information_needs_a_family_and_a_layout(family, updated, real):
    av = AllVariables()
    av.QVR_FamilyID, av.bGotUpdatedControllerInfo = family, updated
    assert av.has_real_controller_information() is real


@pytest.mark.parametrize(
    "device, is_board", [("", False), (None, False), ("a (5055) b", True), ("(QRG-I/F)", True), ("a 5055 b", False)]
)
def test_a_bridge_board_is_told_by_its_description(device, is_board):
    av = AllVariables()
    av.QVR_OpenDevice = device
    assert av.is_bridge_board() is is_board
