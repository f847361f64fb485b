// Shared client script of the system's pages. Pages load it in their head;
// functions are added here as pages come to call them.
