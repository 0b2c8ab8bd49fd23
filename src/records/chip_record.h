// What is known about one controller at the station: how it is reached, what it is and how its matrix is laid out.
//
// There is one AllVariables for each device. The agent makes it; the tool, the sequencer and the host share that very
// object, and nothing but a holder's own write ever changes a field. The fields carry the names that the host uses.
#pragma once

#include "python/dict.h"

#include <optional>
#include <string>

#include "python/list.h"
#include "python/ref.h"
#include "records/area.h"

namespace kesto {

enum class Protocol : Int { NA = 0, OBP = 1, HID = 2, Inbox = 3, I2C_HA = 4 };

enum class TouchScreenObjectType : Int { ObjectT9 = 9, ObjectT100 = 100 };

enum class SelfTestObjectType : Int { ObjectT25 = 25, ObjectT10 = 10, ObjectT11 = 11, ObjectT12 = 12 };

// From this level of bulk support on, a bridge board has analogue readings and a GPIO word.
inline constexpr Int full_bulk_level = 2;

// One instance of the touch-screen object.
struct ScreenVariables {
  bool screenEnable = false;
  Int screen_X_Org = 0;
  Int screen_Y_Org = 0;
  Int screen_X_Size = 0;
  Int screen_Y_Size = 0;
  Int screen_Touch_Gain = 0;
  Int screen_Touch_DXGain = 0;
  Int screen_TCHTHR = 0;
  Int screen_X_Range = 0;
  Int screen_Y_Range = 0;
  bool screen_INVERTX = false;
  bool screen_INVERTY = false;
  bool screen_SWITCHXY = false;
  bool screen_P2PMUTUALEN = false;
  bool screen_SLIDEREN = false;
  bool screen_ULTRAWIDEEN = false;
  Number ScreenRefAverage = Int{0};
  Number ScreenRef2Average = Int{0};
  Int ReportIDStart = 0;
  Int ReportIDEnd = 0;
  Int ReportIDCountOfScreen = 0;

  Area area() const { return {screen_X_Org, screen_Y_Org, screen_X_Size, screen_Y_Size}; }
};

// One instance of the key-array object.
struct KeyArrayVariables {
  bool KeyArrayEnable = false;
  Int KeyArray_X_Org = 0;
  Int KeyArray_Y_Org = 0;
  Int KeyArray_X_Size = 0;
  Int KeyArray_Y_Size = 0;
  Int KeyArray_Gain = 0;
  Int KeyArray_TCHTHR = 0;
  bool GKeyEnable = false;  // It lies outside the touch matrix, and has frames of its own.
  Int ReportIDStart = 0;
  Int ReportIDEnd = 0;
  Int ReportIDCountOfKeyArray = 0;

  Area area() const { return {KeyArray_X_Org, KeyArray_Y_Org, KeyArray_X_Size, KeyArray_Y_Size}; }
};

struct AllVariables {
  // Beyond every node: the origin of an active area that nothing has been found in yet.
  static constexpr Int no_origin = 9999;

  // The connection. The host may write None to the two texts; read them with usb_port() and open_device().
  Int QVR_DeviceIndex = 0;
  std::optional<std::string> QVR_UsbPort = "";
  std::optional<std::string> QVR_OpenDevice = "";
  std::string QVR_ExtAppResult = "ExtApp_Result_00.txt";
  bool QVR_isAddrSwap = false;
  bool QVR_isDebug = false;
  bool QVR_isDetectChip = false;
  bool QVR_isBootloader = false;
  bool QVR_isBridgeBoardCompatible = true;
  bool QVR_isPowerCtrl = false;
  bool bGotUpdatedControllerInfo = false;
  Protocol QVR_Bus = Protocol::NA;
  Int QVR_SlaveAddress = 0;

  // The identity.
  std::string QVR_ChipName;
  Int QVR_FamilyID = 0;
  Int QVR_VariantID = 0;
  Int QVR_RevisionID = 0;
  Int QVR_FWVersion = 0;
  Int QVR_CFGVersion = 0;
  Int QVR_CFGVersionInternal = 0;
  Int QVR_BootloaderID = 0;
  Int QVR_PID = 0;
  std::string QVR_UID;
  Int QVR_Checksum = 0;
  std::string QVR_TmpGrade;
  std::string QVR_EngSampleStatus;

  // The matrix, and the smallest rectangle that covers every enabled screen and key array.
  Int QVR_ChipX = 0;
  Int QVR_ChipY = 0;
  Int QVR_ChargeTime = 0;
  Int QVR_AA_X_Org = no_origin;
  Int QVR_AA_Y_Org = no_origin;
  Int QVR_AA_X_Size = 0;
  Int QVR_AA_Y_Size = 0;

  // The bridge board.
  Int QVR_BulkSupport = 0;
  Int QVR_Bridge_GPIO = 0;
  Int QVR_GPIO = 0;

  // The objects. The counts are guesses, and the lists empty, until the agent has read the object table.
  Int Count_Screen = 5;
  Int CountKeyArray = 3;
  Int Count_T62 = 0;
  Int Count_T72 = 0;
  python::List<python::Ref<ScreenVariables>> ScreenList;
  python::List<python::Ref<KeyArrayVariables>> KeyArrayList;
  TouchScreenObjectType TouchScreenType = TouchScreenObjectType::ObjectT100;
  SelfTestObjectType SelfTestObjControl = SelfTestObjectType::ObjectT25;
  SelfTestObjectType SelfTestObjPINFault = SelfTestObjectType::ObjectT25;
  SelfTestObjectType SelfTestObjSIGLIM = SelfTestObjectType::ObjectT25;
  bool bSupportIgnoreNodes = false;
  bool bGKeySupported = false;

  // What the sequencer carries from one item to the next.
  bool QVR_PinFault = false;
  python::Dict<std::string, Int> DescendantVars;

  void set_device_index(Int idx);
  bool has_real_controller_information() const;
  bool is_bridge_board() const;

  Area matrix() const { return {0, 0, QVR_ChipX, QVR_ChipY}; }
  Area active_area() const { return {QVR_AA_X_Org, QVR_AA_Y_Org, QVR_AA_X_Size, QVR_AA_Y_Size}; }

  std::string usb_port() const { return QVR_UsbPort.value_or(""); }
  std::string open_device() const { return QVR_OpenDevice.value_or(""); }

  // An index that the list lacks is an IndexError, which names the likely cause.
  python::Ref<ScreenVariables> screen(Int index) const;
  python::Ref<KeyArrayVariables> key_array(Int index) const;
};

}  // namespace kesto
