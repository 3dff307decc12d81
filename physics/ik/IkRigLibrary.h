#pragma once
// IkRigLibrary: the IK rig's shared library (solver registry and the rig tables built from rig
// data). So far the least its owners need: it is started once by the character physics
// manager's creation and shut down by the graphics module's shutdown, and tells whether it runs.
// Main thread.
class IkRigLibrary {
public:
    // Creates the library once; false when it cannot be made (a running one answers true).
    static bool StartUp();
    static void ShutDown();
    static bool IsRunning();
};
