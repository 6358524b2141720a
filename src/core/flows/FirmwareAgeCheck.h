#pragma once

class Interaction;
class TVigilPelkor;

// Run on the attached device each time it has been identified: warns (a message with an OK
// button) when its firmware is older than the vendor allows, and for a Vigilnav clears the marker
// of a staged firmware image that an unfinished installation left at the start of the flash. The
// minimum versions come from "logger.txt", loaded by the start-up checks; without it only the
// vendor's server can give a Pelkor warning.
void CheckFirmwareAgeAtConnection(TVigilPelkor& ab, Interaction& ask);
