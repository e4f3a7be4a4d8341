/*
 * Lets headers name these classes by pointer or reference without their definitions.
 */
#pragma once

class Clock;
class ThreadPool;
