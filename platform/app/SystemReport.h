#pragma once
// SystemReport: the sections of the platform's diagnostic report that describe the running
// system. Each writer appends its lines to a report section; none fails. Called on the thread
// that writes the report, a crashing thread's signal handler included: the writers read what
// the services publish without locks and format by hand (no printf, no allocation).
struct ReportText;

class SystemReport {
public:
    // The GPU device's section, when the device exists: the heading "Device", its two frame fence
    // values, the completed value of its frame fence, then the upload buffer manager's lines.
    static void WriteDeviceSection(ReportText& report);
};
