/*
 * Defines FileStatus as an empty struct, carrying no data or behaviour.
 */
#pragma once

struct FileStatus {};
