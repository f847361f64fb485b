// Browser facts the folder tree reads: only current browsers with the
// standard document model are served, so the tree needs no variant code.
var browserVersion = 0;
if (document.getElementById && document.createElement) browserVersion = 3;
var doc = document;
