# Files of the memo module.
