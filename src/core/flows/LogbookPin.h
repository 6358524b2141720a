#pragma once

class Interaction;
class ReportSink;
class TVigilPelkor;

// The owner of a Pelkor may ask for the PIN before anything reads the logbook out of the device
// (the listing, and a backup, which holds the whole log). True when the attached device needs no
// PIN or the user entered it; otherwise "Korrekt pinkod är ej angiven" is logged and the result
// is false.
bool LogbookPinAccepted(TVigilPelkor& ab, Interaction& ui, ReportSink& log);
