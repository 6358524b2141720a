#pragma once

class Interaction;
class ReportSink;
class TVigilPelkor;

// "Nollställ information / Ändra pinkod": attaches a Pelkor, reads its settings image and lets the
// owner, behind the device's PIN, clear counters or change the PIN. Ends with "Klar!" once the
// dialog has been shown. True only when the chosen action was saved to the device.
bool ResetCountersOrChangePin(TVigilPelkor& ab, ReportSink& log, Interaction& ask);
