#include "python/publish.h"
#include "records/chip_record.h"

using namespace kesto;

PYBIND11_MODULE(device_facts, handle) {
  python::Module m(handle, "The record of one controller: its connection, its identity and its layout.");

  m.constant_class("Protocol", "The bus by which the controller is reached.",
                   {
                       {KESTO_CONSTANT(Protocol, NA)},
                       {KESTO_CONSTANT(Protocol, OBP)},
                       {KESTO_CONSTANT(Protocol, HID)},
                       {KESTO_CONSTANT(Protocol, Inbox)},
                       {KESTO_CONSTANT(Protocol, I2C_HA)},
                   });
  m.constant_class("TouchScreenObjectType", "The object that reports the touch screen.",
                   {
                       {KESTO_CONSTANT(TouchScreenObjectType, ObjectT9)},
                       {KESTO_CONSTANT(TouchScreenObjectType, ObjectT100)},
                   });
  m.constant_class("SelfTestObjectType", "The objects that run the self tests.",
                   {
                       {KESTO_CONSTANT(SelfTestObjectType, ObjectT25)},
                       {KESTO_CONSTANT(SelfTestObjectType, ObjectT10)},
                       {KESTO_CONSTANT(SelfTestObjectType, ObjectT11)},
                       {KESTO_CONSTANT(SelfTestObjectType, ObjectT12)},
                   });

  python::Class<ScreenVariables>(m, "ScreenVariables", "One touch screen of the controller.")
      .init<>()
      .field(KESTO_FIELD(ScreenVariables, screenEnable))
      .field(KESTO_FIELD(ScreenVariables, screen_X_Org))
      .field(KESTO_FIELD(ScreenVariables, screen_Y_Org))
      .field(KESTO_FIELD(ScreenVariables, screen_X_Size))
      .field(KESTO_FIELD(ScreenVariables, screen_Y_Size))
      .field(KESTO_FIELD(ScreenVariables, screen_Touch_Gain))
      .field(KESTO_FIELD(ScreenVariables, screen_Touch_DXGain))
      .field(KESTO_FIELD(ScreenVariables, screen_TCHTHR))
      .field(KESTO_FIELD(ScreenVariables, screen_X_Range))
      .field(KESTO_FIELD(ScreenVariables, screen_Y_Range))
      .field(KESTO_FIELD(ScreenVariables, screen_INVERTX))
      .field(KESTO_FIELD(ScreenVariables, screen_INVERTY))
      .field(KESTO_FIELD(ScreenVariables, screen_SWITCHXY))
      .field(KESTO_FIELD(ScreenVariables, screen_P2PMUTUALEN))
      .field(KESTO_FIELD(ScreenVariables, screen_SLIDEREN))
      .field(KESTO_FIELD(ScreenVariables, screen_ULTRAWIDEEN))
      .field(KESTO_FIELD(ScreenVariables, ScreenRefAverage))
      .field(KESTO_FIELD(ScreenVariables, ScreenRef2Average))
      .field(KESTO_FIELD(ScreenVariables, ReportIDStart))
      .field(KESTO_FIELD(ScreenVariables, ReportIDEnd))
      .field(KESTO_FIELD(ScreenVariables, ReportIDCountOfScreen));

  python::Class<KeyArrayVariables>(m, "KeyArrayVariables", "One key array of the controller.")
      .init<>()
      .field(KESTO_FIELD(KeyArrayVariables, KeyArrayEnable))
      .field(KESTO_FIELD(KeyArrayVariables, KeyArray_X_Org))
      .field(KESTO_FIELD(KeyArrayVariables, KeyArray_Y_Org))
      .field(KESTO_FIELD(KeyArrayVariables, KeyArray_X_Size))
      .field(KESTO_FIELD(KeyArrayVariables, KeyArray_Y_Size))
      .field(KESTO_FIELD(KeyArrayVariables, KeyArray_Gain))
      .field(KESTO_FIELD(KeyArrayVariables, KeyArray_TCHTHR))
      .field(KESTO_FIELD(KeyArrayVariables, GKeyEnable))
      .field(KESTO_FIELD(KeyArrayVariables, ReportIDStart))
      .field(KESTO_FIELD(KeyArrayVariables, ReportIDEnd))
      .field(KESTO_FIELD(KeyArrayVariables, ReportIDCountOfKeyArray));

  python::Class<AllVariables>(m, "AllVariables", "What is known about one device; shared by all who work on it.")
      .init<>()
      .field(KESTO_FIELD(AllVariables, QVR_DeviceIndex))
      .field(KESTO_FIELD(AllVariables, QVR_UsbPort))
      .field(KESTO_FIELD(AllVariables, QVR_OpenDevice))
      .field(KESTO_FIELD(AllVariables, QVR_ExtAppResult))
      .field(KESTO_FIELD(AllVariables, QVR_isAddrSwap))
      .field(KESTO_FIELD(AllVariables, QVR_isDebug))
      .field(KESTO_FIELD(AllVariables, QVR_isDetectChip))
      .field(KESTO_FIELD(AllVariables, QVR_isBootloader))
      .field(KESTO_FIELD(AllVariables, QVR_isBridgeBoardCompatible))
      .field(KESTO_FIELD(AllVariables, QVR_isPowerCtrl))
      .field(KESTO_FIELD(AllVariables, bGotUpdatedControllerInfo))
      .field(KESTO_FIELD(AllVariables, QVR_Bus))
      .field(KESTO_FIELD(AllVariables, QVR_SlaveAddress))
      .field(KESTO_FIELD(AllVariables, QVR_ChipName))
      .field(KESTO_FIELD(AllVariables, QVR_FamilyID))
      .field(KESTO_FIELD(AllVariables, QVR_VariantID))
      .field(KESTO_FIELD(AllVariables, QVR_RevisionID))
      .field(KESTO_FIELD(AllVariables, QVR_FWVersion))
      .field(KESTO_FIELD(AllVariables, QVR_CFGVersion))
      .field(KESTO_FIELD(AllVariables, QVR_CFGVersionInternal))
      .field(KESTO_FIELD(AllVariables, QVR_BootloaderID))
      .field(KESTO_FIELD(AllVariables, QVR_PID))
      .field(KESTO_FIELD(AllVariables, QVR_UID))
      .field(KESTO_FIELD(AllVariables, QVR_Checksum))
      .field(KESTO_FIELD(AllVariables, QVR_TmpGrade))
      .field(KESTO_FIELD(AllVariables, QVR_EngSampleStatus))
      .field(KESTO_FIELD(AllVariables, QVR_ChipX))
      .field(KESTO_FIELD(AllVariables, QVR_ChipY))
      .field(KESTO_FIELD(AllVariables, QVR_ChargeTime))
      .field(KESTO_FIELD(AllVariables, QVR_AA_X_Org))
      .field(KESTO_FIELD(AllVariables, QVR_AA_Y_Org))
      .field(KESTO_FIELD(AllVariables, QVR_AA_X_Size))
      .field(KESTO_FIELD(AllVariables, QVR_AA_Y_Size))
      .field(KESTO_FIELD(AllVariables, QVR_BulkSupport))
      .field(KESTO_FIELD(AllVariables, QVR_Bridge_GPIO))
      .field(KESTO_FIELD(AllVariables, QVR_GPIO))
      .field(KESTO_FIELD(AllVariables, Count_Screen))
      .field(KESTO_FIELD(AllVariables, CountKeyArray))
      .field(KESTO_FIELD(AllVariables, Count_T62))
      .field(KESTO_FIELD(AllVariables, Count_T72))
      .field(KESTO_FIELD(AllVariables, ScreenList))
      .field(KESTO_FIELD(AllVariables, KeyArrayList))
      .field(KESTO_FIELD(AllVariables, TouchScreenType))
      .field(KESTO_FIELD(AllVariables, SelfTestObjControl))
      .field(KESTO_FIELD(AllVariables, SelfTestObjPINFault))
      .field(KESTO_FIELD(AllVariables, SelfTestObjSIGLIM))
      .field(KESTO_FIELD(AllVariables, bSupportIgnoreNodes))
      .field(KESTO_FIELD(AllVariables, bGKeySupported))
      .field(KESTO_FIELD(AllVariables, QVR_PinFault))
      .field(KESTO_FIELD(AllVariables, DescendantVars))
      .method("set_device_index", &AllVariables::set_device_index,
              "Records the device's place at the station, and names its result file after it.", "idx")
      .method("has_real_controller_information", &AllVariables::has_real_controller_information,
              "Whether a family has been read, and the lists of screens and key arrays made.")
      .method("is_bridge_board", &AllVariables::is_bridge_board,
              "Whether the description of the open device names a bridge board.");
}
