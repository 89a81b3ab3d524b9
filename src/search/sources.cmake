# Files of the search module.
