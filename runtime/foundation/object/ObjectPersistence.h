#pragma once

#include <cstdint>

class Object;

// A persistent object's reference as files store it: the file (0 = the file
// being read or written, n = its external file n - 1) and the local
// identifier inside that file.
struct FileAndPathID
{
    int32_t fileID = 0;
    int64_t pathID = 0;
};

// What the object model asks of the persistent manager. The persistent
// manager installs its implementation at start-up; until then, and whenever
// none is installed, the interface's own answers hold: nothing is persistent,
// nothing can be loaded and no reference maps to a file.
class IObjectPersistence
{
public:
    virtual ~IObjectPersistence();

    // Detaches the instance ID from its file. mode 1: the object is about to
    // be destroyed; mode 0: forget the ID altogether.
    virtual void MakeObjectUnpersistent(int32_t instanceID, int mode);
    // The main thread's load of a persistent object (IDs > 0), or null.
    virtual Object* LoadObjectMainThread(int32_t instanceID);
    // The loading thread's find-or-produce of a persistent object, or null.
    virtual Object* LoadObjectThreaded(int32_t instanceID);
    // A completed object of the loading thread not yet in the map, or null.
    virtual Object* FindThreadedObject(int32_t instanceID);
    // Whether the ID belongs to a loadable object of a loaded file.
    virtual bool IsObjectAvailable(int32_t instanceID);
    virtual FileAndPathID InstanceIDToLocalReference(int32_t instanceID);
    virtual int32_t LocalReferenceToInstanceID(FileAndPathID reference);
};

// The installed implementation (the interface's own when none is).
IObjectPersistence& GetObjectPersistence();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership and must uninstall before destroying it.
void SetObjectPersistence(IObjectPersistence* persistence);
