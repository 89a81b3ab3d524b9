# Files of the monitor module.
