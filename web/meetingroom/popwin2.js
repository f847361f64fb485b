// The all-meetings list loads this file; its pop-ups need nothing of it.
