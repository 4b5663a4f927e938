#pragma once

struct EngineContext;

// End-of-pass values: humidity of every wet thermometer, then temperature and humidity of every object, with their
// cells, alarms and the tray. Called in this order when a pass finishes; UI thread.
void UpdateDeviceHumidity(EngineContext& context);
void UpdateObjectValues(EngineContext& context);
