# Files of the updater module.
