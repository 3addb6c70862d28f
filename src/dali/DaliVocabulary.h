#pragma once

// The words of the two DALI documents: element and attribute names and the cell texts that
// carry a meaning. The dialog's reader and writer, the image compiler and the decoder all take
// them from here, so that they never drift apart.
namespace dali::vocab {

// DALI_Access.xml: root, then per device n the elements "DALI_ID_DEVICE_<n>" followed by one
// of the suffixes (none for the enable flag).
inline constexpr const char* kDaliAccessRoot = "DALI_Access";
inline constexpr const char* kDevicePrefix = "DALI_ID_DEVICE_";
inline constexpr const char* kDimmingModeSuffix = "_DIMMING_MODE";
inline constexpr const char* kMinMaxSuffix = "_MIN_MAN_VALUE";
inline constexpr const char* kRecallSuffix = "_RECALL_LEVEL";

// Device values.
inline constexpr const char* kRecallNone = "None";
inline constexpr const char* kRecallMinMax = "Recall Min-Max Level for Switch";
inline constexpr const char* kRecallOldValue = "Recall Old Value Level for Switch";
inline constexpr const char* kStartBreak = "Start Break";

// DALI2_Access.xml: root, its two lists, one `row` element per table row.
inline constexpr const char* kDali2AccessRoot = "DALI2_Access";
inline constexpr const char* kFunctionList = "DALI2_Functions_Rules";
inline constexpr const char* kRuleList = "DALI2_SetAccess_Rules";
inline constexpr const char* kRow = "row";

// Attributes of a Set Access rule row, in written order (Event is read, never written).
namespace rule {
inline constexpr const char* kEnable = "Enable";
inline constexpr const char* kDeviceSensor = "DeviceSensor";
inline constexpr const char* kType = "Type";
inline constexpr const char* kChannelNumber = "ChannelNumber";
inline constexpr const char* kInstance = "Instance";
inline constexpr const char* kCommand = "Command";
inline constexpr const char* kTimeSend = "TimeSend";
inline constexpr const char* kTimeOut = "TimeOut";
inline constexpr const char* kFunction = "Function";
inline constexpr const char* kPosition = "Position";
inline constexpr const char* kNumBytes = "NumBytes";
inline constexpr const char* kEvent = "Event";
inline constexpr const char* kMnemonic = "Mnemonic";
} // namespace rule

// Attributes of a Functions row, in written order.
namespace function {
inline constexpr const char* kFunction = "Function";
inline constexpr const char* kCondition = "Condition";
inline constexpr const char* kValue = "Value";
inline constexpr const char* kChannel = "Channel";
inline constexpr const char* kVal = "Val";
inline constexpr const char* kNextFunction = "Next_Function";
inline constexpr const char* kMnemonic = "Mnemonic";
} // namespace function

// Cell texts of a rule row.
inline constexpr const char* kDevice = "Device";
inline constexpr const char* kSensor = "Sensor";
inline constexpr const char* kYes = "Y";
inline constexpr const char* kNo = "N";

// Channel texts: "DALI Channel <0..63>", "DALI Group <1..16>", "DALI Broadcast".
inline constexpr const char* kChannelPrefix = "DALI Channel ";
inline constexpr const char* kGroupPrefix = "DALI Group ";
inline constexpr const char* kBroadcast = "DALI Broadcast";

} // namespace dali::vocab
