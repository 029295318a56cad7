// Code in a folder that no layer of the table holds.
#pragma once
