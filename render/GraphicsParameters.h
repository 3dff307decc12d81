#pragma once
// GraphicsParameters: setters of graphics parameters that address the renderer's per-view
// parameter block through the graphics parameter manager's current view. Main thread.

struct GraphicsParameters {
    // First slot of the views' values in the renderer's per-view parameter block: the current
    // view's value lives at this slot plus the view's entry index.
    static constexpr unsigned kCurrentViewValueSlot = 124;
    // Writes `value` at the current view's slot; nothing when the current view has no
    // parameter entry or the renderer or the graphics parameter manager does not exist.
    static void SetCurrentViewValue(float value);
};
