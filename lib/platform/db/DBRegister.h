// Registration of the data-access classes with the class and property registries, so that form
// resources can create data sources and fields by class name and read their enumerations.
#pragma once

/// Registers TDataSource, every field class and the enumerations and event types of their
/// published properties. Safe to call any number of times; datasets call it when created.
void RegisterDBClasses();

/// Registers the names of the data types and parameter kinds that parameters show in form text.
/// Done once when the program starts; safe to call again.
void RegisterParamNames();
