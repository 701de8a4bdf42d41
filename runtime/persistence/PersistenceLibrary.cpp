// The persistence library: transfer framework, serialized files, file system,
// archives and loading. Its parts live in the folders beside this file.
