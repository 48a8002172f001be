#pragma once

// User types and rights as the service stores them and the client shows them. Every route
// names its needs with these, never with bare numbers.
enum class UserType : int
{
    SuperAdministrator = 1, // all rights, only one exists
    Operator = 2,
};

enum class Right : int
{
    Quit = 1,
    ElectronicMap = 2,
    RecordSchedule = 3,
    Settings = 4,
    DeviceManagement = 5,
    EventRetrieval = 6,
    AlarmConfiguration = 7,
    AlarmInformation = 8,
    SystemLog = 9,
    LiveView = 10,
    RemotePlayback = 11,
};

constexpr int kFirstRight = int(Right::Quit);
constexpr int kLastRight = int(Right::RemotePlayback);
