#pragma once
// Facts about the device and the launch-advertisement pictures, none tied to the logged-in user.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The device's model name for the kernel's machine identifier: a fixed table of early models,
// "Simulator" for i386/x86_64, else the identifier itself.
std::string deviceStringForMachine(const std::string& machine);
// deviceStringForMachine() of this device's machine identifier (setting "device.model").
std::string deviceString();

// Device kind from a model name, case-insensitive: 4096 iPhone, 8192 iPad, 12288 iPod, else 0;
// plus 1 when the name holds "simulator".
int32_t deviceTypeForModel(const std::string& model);
// deviceTypeForModel() of this device's model.
int32_t DeviceType();

// Launch-advertisement pictures are "START-END.jpg" files (Unix seconds) in tmp/, written by the
// home screen. The relative path of every ".jpg" file under tmp/, sub-folders included, in a
// stable (sorted) walk order.
std::vector<std::string> getLoadingAdList();
// The last picture whose period holds now (START <= now < END); every other one is deleted.
std::optional<std::string> getTheAdImageToShow();

// The "声音" and "震动" switches of the new-message reminder (user defaults "enableSystemSound" and
// "enableSystemMessageVibrate"); on until first switched off.
bool isOpenSystemMessageSound();
void setOpenSystemMessageSound(bool on);
bool isOpenSystemMessageVibrate();
void setOpenSystemMessageVibrate(bool on);
