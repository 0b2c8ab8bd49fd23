#pragma once

#include <array>
#include <string_view>

namespace kesto {

// By the index of a test item, the section whose attribute "Enable" switches it.
inline constexpr auto test_sections = std::to_array<std::string_view>({
    "InspectorOptions",        // 0
    "APP_ExtApp_0",            // 1
    "CHIP_ICVersion",          // 2
    "CHIP_DevInfo",            // 3
    "CHIP_UpgradeFW",          // 4
    "CHIP_CheckFW",            // 5
    "CHIP_DynamicSetting",     // 6
    "CHIP_UpgradeXCFG",        // 7
    "CHIP_CheckXCFG",          // 8
    "CHIP_UpgradePIDTHQA",     // 9
    "CHIP_CheckPIDTHQA",       // 10
    "CHIP_T38UserData",        // 11
    "CHIP_T68PDSData",         // 12
    "CHIP_USBSN",              // 13
    "APP_ExtApp_1_1",          // 14
    "HW_VoltageCurrent",       // 15
    "HW_Reset",                // 16
    "HW_CHG",                  // 17
    "HW_Processor",            // 18
    "HW_Power",                // 19
    "HW_PinFault",             // 20
    "HW_PTC",                  // 21
    "HW_SignalLimit",          // 22
    "HW_HVSync",               // 23
    "HW_TPSync",               // 24
    "HW_GPIO",                 // 25
    "HW_I2CAddr",              // 26
    "APP_ExtApp_2_1",          // 27
    "SENSOR_1Region",          // 28
    "SENSOR_9Region",          // 29
    "SENSOR_NodesDetect",      // 30
    "SENSOR_SensorVariant",    // 31
    "SENSOR_DeltaLimit",       // 32
    "SENSOR_Selfcap",          // 33
    "SENSOR_KeyArray",         // 34
    "SENSOR_MicroDefect",      // 35
    "SENSOR_Slope",            // 36
    "APP_ExtApp_3_1",          // 37
    "INTEGRATE_FreeRun",       // 38
    "INTEGRATE_FillInDraw",    // 39
    "INTEGRATE_FalseTrigger",  // 40
    "INTEGRATE_NoiseLevel",    // 41
    "APP_ExtApp_1",            // 42
});

}  // namespace kesto
