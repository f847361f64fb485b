// The backup tool's archive in whatever form a user packs it again, and a
// store told from a file that only bears the name: what the static branch
// never answers, judged by what the file holds.
#pragma once

#include <string_view>

namespace lumora::http {

// Whether the open file is an archive of the backup tool, or its partial
// file. It is looked into only when its first bytes are a compression
// libarchive reads (zstd, with a skippable frame first or not; gzip; xz;
// lzma; bzip2; lz4) or a container (zip; a tar header); every other file
// is judged by those bytes alone. Within the first MiB read, it is one when
// one of its members bears a name of the tool's archive at the top or
// below one folder, or is itself an archive that does (a zip of a zip of
// the tool's); a zip is judged by its central directory, whatever its
// members' order. A stream cut before its first member could be read (a
// copy being written) counts as one; a whole stream without such a member,
// one cut after its members were read, and bytes that are no stream of
// their kind do not. The descriptor's offset stays where it was.
bool isToolArchive(int fd);

// Whether the folder open at `dirFd` (or its folder `below`) holds a
// registry store: its file "registry" reads as one, or cannot be read while
// the folder also holds the store's machine key or hosts list. A file of
// that name that is neither (a note, a picture) marks nothing.
// `followLink`: the file may be a link, judged where it leads.
bool holdsStore(int dirFd, bool followLink = false, std::string_view below = {});

}  // namespace lumora::http
