#pragma once
// Reading the "serializable" element of Config/Physics.xml into the module:
// wind, Process, CollisionEp, Gravity, QuadTreeDepth, UseQuadTree, MinSpeed.

class PhysicsZaxel;
class XMLReader;

// Expects the next element to be "serializable" (anything else is the
// reader's fatal error). A file written in the usual order reads exactly as
// the positional reader would; a key that is missing keeps the module's
// current value, since each value is matched to its key by name (or, without
// a known name, to the next key in order when its type fits). Values of an
// unknown name or type are skipped; an element of an unknown kind ends the
// reading.
void ReadPhysicsSettings(XMLReader& reader, PhysicsZaxel& physics);
